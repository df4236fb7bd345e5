// Feeds arbitrary bytes through the receive framing, decoding, the command parsers and dispatch.
// The same stream, fed whole and in small pieces, must reach the handlers as the same calls; every
// text a parser hands on is read to its end, so a dangling or unterminated one shows up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Packet.h"
#include "PktCmdHandler.h"
#include "RcConnection.h"
#include "UpdateCodes.h"

namespace {

// Reports nothing readable and accepts every send, so bytes reach the parsers only through
// ReceiveChars and anything written back goes nowhere.
struct FuzzConnection : RcConnection {
    int sockReadable() override { return 0; }
    bool send(const std::string&) override { return true; }
};

// Handles every word and writes down what it received.
class TraceHandler : public PktCmdHandler {
  public:
    // Unhandled words go into the trace too, marked with "!", so they must also match between the
    // whole and the piecewise run.
    void CmdUnimpl(const std::string& text) override { trace += "!" + text; }
    bool DoVersion(Packet& p, int a, int b, int c) override { return Add(p, a, b, c); }
    bool DoPing(Packet& p, int a) override { return Add(p, a); }
    bool DoRS232(Packet& p, int a, int b, int c, int d, int e, int f) override {
        return Add(p, a, b, c, d, e, f);
    }
    bool DoWho(Packet& p, int a) override { return Add(p, a); }
    bool DoBroadcast(Packet& p) override { return Add(p); }
    bool DoAlert(Packet& p) override { return Add(p); }
    bool DoPlay(Packet& p, int a, int b, int c) override { return Add(p, a, b, c); }
    bool DoStop(Packet& p, int a, int b) override { return Add(p, a, b); }
    bool DoPause(Packet& p) override { return Add(p); }
    // Each text is recorded as its length, so strlen reads it to its terminator and an
    // unterminated or dangling one is caught.
    bool DoSelect(Packet& p, int a, const char* t, int b, int c, int d, int e, int f, int g, int h, int i,
                  int j) override {
        return Add(p, a, Text(t), b, c, d, e, f, g, h, i, j);
    }
    bool DoStatus(Packet& p, int a, int b, int c, int d) override { return Add(p, a, b, c, d); }
    bool DoSearch(Packet& p, int a, int b, int c, const char* t, int d, const char* u, int e) override {
        return Add(p, a, b, c, Text(t), d, Text(u), e);
    }
    bool DoPreset(Packet& p, int a, int b, int c, int d, const char* t, int e, const char* u) override {
        return Add(p, a, b, c, d, Text(t), e, Text(u));
    }
    bool DoOnline(Packet& p, int a) override { return Add(p, a); }
    bool DoRecord(Packet& p, int a, int b, int c, int d, int e) override { return Add(p, a, b, c, d, e); }
    bool DoTempINR(Packet& p, int a, const char* t) override { return Add(p, a, Text(t)); }
    bool DoDelete(Packet& p, int a, int b, int c) override { return Add(p, a, b, c); }
    bool DoAlter(Packet& p, int a, int b, int c, const PktAlterChange* changes) override {
        // Walks the change list up to its entry with field 0, recording each change on its own
        // line before the packet's own values.
        for (; changes->field != 0; ++changes) Add(p, changes->field, Text(changes->text));
        return Add(p, a, b, c);
    }
    bool DoConfig(Packet& p, int a, int b, int c, const char* t, const char* u, const char* v) override {
        return Add(p, a, b, c, Text(t), Text(u), Text(v));
    }
    bool DoComms(Packet& p, int a, int b, int c, const char* t, const char* u, const char* v) override {
        return Add(p, a, b, c, Text(t), Text(u), Text(v));
    }
    bool DoLookup(Packet& p, int a, int b, int c, int d) override { return Add(p, a, b, c, d); }
    bool DoUpdate(Packet& p, int code, intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e,
                  intptr_t f) override {
        // For these three codes, d, e and f all carry text pointers; for UPD_SOURCE and
        // UPD_LOOKUP_SERVICE only d does.
        bool texts = code == UPD_TRACKDB || code == UPD_CONFIG || code == UPD_CD_TYPE;
        bool first = texts || code == UPD_SOURCE || code == UPD_LOOKUP_SERVICE;
        // For UPD_SOURCE a non-zero e points to a PacketParam, whose Tag is read as a text. Every
        // other value is recorded as a plain number.
        const char* node = code == UPD_SOURCE && e ? reinterpret_cast<const PacketParam*>(e)->Tag : nullptr;
        return Add(p, code, a, b, c, first ? Text(reinterpret_cast<const char*>(d)) : d,
                   texts ? Text(reinterpret_cast<const char*>(e)) : Text(node),
                   texts ? Text(reinterpret_cast<const char*>(f)) : f);
    }
    bool DoAck(Packet& p, int a, int b) override { return Add(p, a, b); }

    std::string trace;

  private:
    // A null text becomes -1 and an empty one 0, so the two stay apart in the trace.
    static intptr_t Text(const char* t) { return t ? static_cast<intptr_t>(std::strlen(t)) : -1; }

    // Writes the command, then each value as a space and a number, one line per call; for example,
    // the values 3 and -1 give " 3 -1". Returning true marks the word as handled.
    template <typename... Values>
    bool Add(Packet& p, Values... values) {
        trace += p.GetCmd();
        ((trace += " " + std::to_string(static_cast<long long>(values))), ...);
        trace += "\n";
        return true;
    }
};

// Leaves every operation to the defaults.
struct BareHandler : PktCmdHandler {
    // Overrides only CmdUnimpl, so every operation that reaches this handler runs its default, and
    // only the report lengths are counted.
    void CmdUnimpl(const std::string& text) override { reports += text.size(); }
    size_t reports = 0;
};

// Each run builds a fresh connection and fresh handlers, so no framing state carries over. The
// input goes in pieces of piece bytes with a shorter last one; 10 bytes in pieces of 3 go as 3, 3,
// 3 and 1.
std::string Run(const uint8_t* data, size_t size, size_t piece) {
    FuzzConnection conn;
    TraceHandler trace;
    BareHandler bare;
    conn.AddPktHandler(&trace);
    conn.AddPktHandler(&bare);
    for (size_t at = 0; at < size; at += piece) {
        size_t n = size - at < piece ? size - at : piece;
        conn.ReceiveChars(reinterpret_cast<const char*>(data) + at, static_cast<int>(n));
    }
    return trace.trace;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The piece size is read from data[0], so empty input is skipped.
    if (size == 0) return 0;
    // Gives a piece size from 1 to 7; a first byte of 20 gives 20 % 7 = 6, so pieces of 7. Passing
    // size as the piece feeds the whole input in one call.
    size_t piece = 1 + data[0] % 7;
    std::string whole = Run(data, size, size);
    if (Run(data, size, piece) != whole) std::abort();
    return 0;
}
