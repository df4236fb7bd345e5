// Shared helpers of the codec tests: a parsed record that frees its parameters and
// a record filled for the writer.
#pragma once

#include <cstdio>
#include <string>

#include "PacketThreadIO.h"
#include "PktCodec.h"

namespace pkttest {

// A decoded record that frees its parameters.
struct Parsed {
    PacketData record;
    int ok;
    Parsed(const std::string& text, int escapesOn = 1) {
        PktReset(&record, 0);
        ok = PktParse(text.c_str(), &record, escapesOn);
    }
    ~Parsed() { PktFreeParams(&record); }
    const PacketParam* param(int i) const {
        const PacketParam* p = record.Params;
        while (p != nullptr && --i > 0) p = p->Next;
        return p;
    }
};

inline std::string Line(const std::string& body) {
    return body + "\r\n";
}

inline std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A record filled for the writer, with the escaped parameter text it borrows.
struct Outgoing {
    PacketData record;
    std::string params;
    explicit Outgoing(const char* src = "a", const char* dest = "b", const char* cmd = "WHO") {
        PktReset(&record, 0);
        std::snprintf(record.SourceId, sizeof record.SourceId, "%s", src);
        std::snprintf(record.DestId, sizeof record.DestId, "%s", dest);
        std::snprintf(record.Cmd, sizeof record.Cmd, "%s", cmd);
    }
    // Writes into out; returns PktWrite's result.
    int write(std::string& out, unsigned numChk, bool withParams = true) {
        record.EscapedParams = withParams ? &params[0] : nullptr;
        PacketSetTxOutput(&out);
        int r = PktWrite(&record, numChk);
        PacketSetTxOutput(nullptr);
        record.EscapedParams = nullptr;
        return r;
    }
};

}  // namespace pkttest
