// Test handler that records every call it receives as one line of text ("DoPlay 261 -5 0"), with
// texts quoted ('x') or null, and answers with a chosen result. Also decodes and dispatches a packet
// given as its command word and parameter text.
#pragma once

#include <string>
#include <vector>

#include "PktCmdHandler.h"

class RecordingHandler : public PktCmdHandler {
  public:
    void CmdUnimpl(const std::string& text) override { unimpl.push_back(text); }

    bool DoVersion(Packet&, int a, int b, int c) override;
    bool DoPing(Packet&, int reset) override;
    bool DoRS232(Packet&, int mode, int baud, int bits, int start, int stop, int parity) override;
    bool DoWho(Packet&, int which) override;
    bool DoBroadcast(Packet&) override;
    bool DoAlert(Packet&) override;
    bool DoPlay(Packet&, int form, int a, int b) override;
    bool DoStop(Packet&, int kind, int count) override;
    bool DoPause(Packet&) override;
    bool DoSelect(Packet&, int source, const char* info, int p3, int p4, int p5, int p6, int p7, int p8,
                  int p9, int p10, int p11) override;
    bool DoStatus(Packet&, int code, int b, int c, int d) override;
    bool DoSearch(Packet&, int q1, int q2, int q3, const char* text4, int q5, const char* text6,
                  int q7) override;
    bool DoPreset(Packet&, int action, int id, int kind, int number, const char* text, int named,
                  const char* name) override;
    bool DoOnline(Packet&, int code) override;
    bool DoRecord(Packet&, int operation, int drive, int compression, int from, int to) override;
    bool DoTempINR(Packet&, int on, const char* text) override;
    bool DoDelete(Packet&, int kind, int id, int withTracks) override;
    bool DoAlter(Packet&, int kind, int id, int replace, const PktAlterChange* changes) override;
    bool DoConfig(Packet&, int kind, int from, int count, const char* t1, const char* t2,
                  const char* t3) override;
    bool DoComms(Packet&, int kind, int b, int c, const char* t1, const char* t2, const char* t3) override;
    bool DoLookup(Packet&, int kind, int mode, int id, int items) override;
    bool DoUpdate(Packet&, int code, intptr_t u1, intptr_t u2, intptr_t u3, intptr_t u4, intptr_t u5,
                  intptr_t u6) override;
    bool DoAck(Packet&, int kind, int number) override;

    std::vector<std::string> calls;   // one line per call
    std::vector<std::string> unimpl;  // texts given to CmdUnimpl
    bool answer = true;               // what every operation returns

  private:
    bool Record(const std::string& line);
};

// Decodes "#t#@server@$<cmd>$<params>~" and dispatches it to a fresh RecordingHandler. Returns the
// recorded call, or "refused" when the dispatch made no call; a call whose dispatch result disagrees
// with the handler's answer, or a packet that does not decode, is reported as such.
std::string ParseOne(const std::string& cmd, const std::string& params);

// A table row: the parameter text of a packet and the call it must give ("refused" for none).
struct ParseRow {
    const char* name;
    const char* params;
    const char* call;
};

// Checks every row of a table for one command word.
void CheckParseTable(const char* cmd, const std::vector<ParseRow>& rows);
