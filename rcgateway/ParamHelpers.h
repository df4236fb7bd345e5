// Parameter helpers shared by the commands: a walk over a reply's parameters from a given position
// to the last, the ON/OFF switch words, and the SKIP/NUM selector of the SELECT requests.
// Stateless; any thread.
#pragma once

#include <string>

#include "Packet.h"
#include "RcKeywords.h"

// Calls f(position, tag, value) for every parameter of p from first to the last.
template <typename F>
void forEachParam(const Packet& p, int first, F f) {
    for (int i = first; i <= p.NumParams(); ++i) {
        std::string tag, value;
        p.GetParam(i, &tag, &value);
        f(i, tag, value);
    }
}

// "ON" or "OFF".
inline const char* onOffWord(bool on) {
    return on ? RcKeywords::val_ON : RcKeywords::val_OFF;
}

// Reads an ON/OFF word into out; false (out unchanged) for any other word.
inline bool parseOnOff(const std::string& word, bool& out) {
    if (word != RcKeywords::val_ON && word != RcKeywords::val_OFF) return false;
    out = word == RcKeywords::val_ON;
    return true;
}

// A SELECT request's selector: by "SKIP" or "NUM" adds that tag with n, by empty adds nothing;
// false (nothing added) for any other by.
inline bool addSkipOrNum(Packet& p, const std::string& by, int n) {
    if (by == RcKeywords::kw_SKIP || by == RcKeywords::kw_NUM) return p.AddParam(by, n), true;
    return by.empty();
}
