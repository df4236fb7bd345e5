// Parameter helpers shared by the commands: a walk over a reply's parameters from a given position
// to the last, the reader of the replies whose parameters are visited by tag, the ON/OFF switch
// words, and the SKIP/NUM selector of the SELECT requests. Stateless; any thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "Packet.h"
#include "RcHMS.h"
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

// One tag of a reply read by tag and the field it fills: a number (read as atoi reads it), a text
// or a length (h:m:s, no microseconds). *field must outlive the read.
class ReplyField {
  public:
    ReplyField(const char* tag, int* field) : tag_(tag), int_(field) {}
    ReplyField(const char* tag, uint32_t* field) : tag_(tag), u32_(field) {}
    ReplyField(const char* tag, std::string* field) : tag_(tag), text_(field) {}
    ReplyField(const char* tag, RcHMS* field) : tag_(tag), hms_(field) {}

    const char* tag() const { return tag_; }
    void set(const std::string& value) const;

  private:
    const char* tag_;
    int* int_ = nullptr;
    uint32_t* u32_ = nullptr;
    std::string* text_ = nullptr;
    RcHMS* hms_ = nullptr;
};

// Visits the parameters from first to the last: each one whose tag is a field's fills that field,
// every other one is logged at Warn with unknownLine (its first %s the tag, the second the value;
// null: skipped silently).
void readTagged(const Packet& p, int first, std::initializer_list<ReplyField> fields,
                const char* unknownLine);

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
