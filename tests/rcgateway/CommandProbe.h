// Helpers for testing one command object apart from any gateway: a recording completion callback,
// acknowledgement packets built from parameter lists, and a command's request written as text.
// Test thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BrowseTestServer.h"
#include "CallBackAdaptorArg2.h"
#include "FakeTransport.h"
#include "GWCmdResult.h"
#include "Packet.h"
#include "RcCmd.h"

// Counts the completions of one command and keeps the last result.
template <typename Cmd>
struct Probe {
    int calls = 0;
    GWCmdResult result;
    void ack(Cmd*, GWCmdResult& r) {
        ++calls;
        result = r;
    }
    // A callback bound to this probe, for Cmd::setCallback.
    CallBackAdaptorArg2<Cmd*, GWCmdResult&>* callback() { return MakeCallBack(this, &Probe::ack); }
};

// An acknowledgement of kind (OK, RXD, ERROR, WARNING) with params after the kind word.
inline std::unique_ptr<Packet> ackPacket(const std::string& kind, const std::vector<TestParam>& params) {
    std::string text = ackText('A', kind, params);
    std::unique_ptr<Packet> p(new Packet);
    p->Decode(text.c_str(), static_cast<unsigned>(text.size()));
    return p;
}

inline int ackKind(const std::string& kind) {
    return kind == "OK" ? 0 : kind == "RXD" ? 1 : kind == "ERROR" ? 2 : 3;
}

// Hands cmd an acknowledgement of kind with params; what its HandleAck returned.
inline bool acknowledge(RcCmd& cmd, const std::string& kind, const std::vector<TestParam>& params,
                        int errorNumber = 5) {
    std::unique_ptr<Packet> p = ackPacket(kind, params);
    return cmd.HandleAck(*p, ackKind(kind), kind == "OK" || kind == "RXD" ? 0 : errorNumber);
}

// The command's request as "CMD dest <TAG>value...".
inline std::string request(RcCmd& cmd) {
    return describe(cmd.getPacket());
}
