/*
 * Tests DispatchPacket, which reads a decoded packet's command and calls the matching Do operation
 * on a PktCmdHandler subclass. An operation the subclass does not override reports through
 * CmdUnimpl and leaves the packet unhandled; an overridden operation's return value becomes the
 * dispatch result. The handler and packet can be reached through the bridge functions only during
 * a dispatch. A nested dispatch must not disturb the outer one, and dispatches on separate threads
 * must each reach their own handler.
 */
#include "PktCmdHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Packet.h"
#include "ParseDispOutbound.h"

namespace {

// Overrides nothing but CmdUnimpl.
struct BareHandler : PktCmdHandler {
    // Keeps each CmdUnimpl text so tests can check which default operation ran and how often.
    void CmdUnimpl(const std::string& text) override { reports.push_back(text); }
    std::vector<std::string> reports;
};

// Handles ACK and counts the packets it saw.
struct AckHandler : BareHandler {
    // Counts calls and keeps the arguments and the packet's address for the checks that follow.
    bool DoAck(Packet& pkt, int kind, int number) override {
        ++acks;
        lastPacket = &pkt;
        lastKind = kind;
        lastNumber = number;
        return true;
    }
    int acks = 0;
    const Packet* lastPacket = nullptr;
    int lastKind = -1, lastNumber = -1;
};

// Builds a line from source t to server with an empty checksum field (just '~') and decodes it.
bool Decode(Packet& packet, const std::string& cmd, const std::string& params) {
    std::string text = "#t#@server@$" + cmd + "$" + params + "~\r\n";
    return packet.Decode(text.c_str(), static_cast<unsigned>(text.size()));
}

TEST(PktCmdHandler, DefaultsReportTheOperationAndRefuse) {
    const struct {
        const char* cmd;
        const char* params;
        const char* op;
    } rows[] = {
        {"VERSION", "<SUPPORT>", "DoVersion"},
        {"PING", "", "DoPing"},
        {"RS232", "<SUPPORT><BAUD>", "DoRS232"},
        {"WHO", "<DESTINATION>", "DoWho"},
        {"BROADCAST", "<MESSAGE>x", "DoBroadcast"},
        {"ALERT", "<MESSAGE>x", "DoAlert"},
        {"PLAY", "", "DoPlay"},
        {"STOP", "", "DoStop"},
        {"PAUSE", "", "DoPause"},
        {"SELECT", "<ID>1", "DoSelect"},
        {"STATUS", "<MODE>", "DoStatus"},
        {"SEARCH", "<COMMIT>", "DoSearch"},
        {"PRESET", "<ID>1<CLEAR>", "DoPreset"},
        {"ONLINE", "<WANT><ON>", "DoOnline"},
        {"RECORD", "<CD>1", "DoRecord"},
        {"TEMPINR", "<OFF>", "DoTempINR"},
        {"DELETE", "<MEDIA><ID>1", "DoDelete"},
        {"ALTER", "<MEDIA><ID>1<NAME>x", "DoAlter"},
        {"CONFIG", "<CATEGORIES>", "DoConfig"},
        {"COMMS", "<RESET>", "DoComms"},
        {"LOOKUP", "<MEDIA>", "DoLookup"},
        {"UPDATE", "<UNSET>", "DoUpdate"},
        {"ACK", "<OK>", "DoAck"},
    };
    // Every row decodes a command the dispatcher knows. With nothing overridden, each dispatch
    // must return false and report exactly once, naming its Do operation.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cmd);
        Packet packet;
        ASSERT_TRUE(Decode(packet, row.cmd, row.params));
        BareHandler handler;
        EXPECT_FALSE(DispatchPacket(&packet, &handler));
        ASSERT_EQ(handler.reports.size(), 1u);
        EXPECT_EQ(handler.reports[0], std::string("call to unimplemented ") + row.op);
    }
}

TEST(PktCmdHandler, HandledOnlyWhenTheOperationSaysSo) {
    Packet good, bad;
    // The message number is read as hex, so "1F" gives 31. A one-digit number ("1 oops") is
    // expected never to reach DoAck: that dispatch returns false, the count stays 1, and nothing
    // is reported.
    ASSERT_TRUE(Decode(good, "ACK", "<ERROR><MESSAGE>1F oops"));
    ASSERT_TRUE(Decode(bad, "ACK", "<ERROR><MESSAGE>1 oops"));
    AckHandler handler;
    EXPECT_TRUE(DispatchPacket(&good, &handler));
    EXPECT_EQ(handler.lastPacket, &good);  // the very packet dispatched
    // The ERROR acknowledgement arrives as kind 2.
    EXPECT_EQ(handler.lastKind, 2);
    EXPECT_EQ(handler.lastNumber, 31);
    EXPECT_FALSE(DispatchPacket(&bad, &handler));
    EXPECT_EQ(handler.acks, 1);
    EXPECT_TRUE(handler.reports.empty());
}

// RESET, with or without <ALL>, returns false and never calls CmdUnimpl.
TEST(PktCmdHandler, ResetIsNeverHandledNorReported) {
    for (const char* params : {"", "<ALL>"}) {
        Packet packet;
        ASSERT_TRUE(Decode(packet, "RESET", params));
        BareHandler handler;
        EXPECT_FALSE(DispatchPacket(&packet, &handler));
        EXPECT_TRUE(handler.reports.empty());
    }
}

TEST(PktCmdHandler, NoHandlerIsReachableAfterTheDispatch) {
    Packet packet;
    ASSERT_TRUE(Decode(packet, "ACK", "<OK>"));
    AckHandler handler;
    EXPECT_TRUE(DispatchPacket(&packet, &handler));
    // A stray bridge call between dispatches finds no handler or packet.
    EXPECT_EQ(ParseDispTrampoline_DoAck(packet.Record(), 0, 0), 0);
    // The stray call left the handler's count unchanged.
    EXPECT_EQ(handler.acks, 1);
}

// A handler that dispatches another packet from inside its operation gets its own state back.
struct NestingHandler : BareHandler {
    // Dispatches a second packet to another handler while the outer dispatch is still running; the
    // outer dispatch must still return this operation's true result.
    bool DoBroadcast(Packet&) override {
        Packet inner;
        if (!Decode(inner, "ACK", "<OK>")) return false;
        innerHandled = DispatchPacket(&inner, &ack);
        return true;
    }
    AckHandler ack;
    bool innerHandled = false;
};

TEST(PktCmdHandler, NestedDispatchKeepsEachLevelApart) {
    Packet packet;
    ASSERT_TRUE(Decode(packet, "BROADCAST", "<MESSAGE>x"));
    NestingHandler handler;
    EXPECT_TRUE(DispatchPacket(&packet, &handler));
    EXPECT_TRUE(handler.innerHandled);
    EXPECT_EQ(handler.ack.acks, 1);
}

// Two threads each dispatch 2000 times to their own handler. A run stops early if a dispatch fails
// or if the handler saw another packet, which would leave its count short. The message numbers
// "0a" and "0b", read as hex, give 10 and 11 and tell the handlers apart.
TEST(DispatchConcurrency, EachThreadReachesItsOwnHandler) {
    constexpr int kRounds = 2000;
    AckHandler handlers[2];
    auto run = [](AckHandler* handler, const char* number) {
        Packet packet;
        std::string params = std::string("<ERROR><MESSAGE>") + number;
        if (!Decode(packet, "ACK", params)) return;
        for (int i = 0; i < kRounds; ++i) {
            if (!DispatchPacket(&packet, handler) || handler->lastPacket != &packet) return;
        }
    };
    std::thread a(run, &handlers[0], "0a");
    std::thread b(run, &handlers[1], "0b");
    a.join();
    b.join();
    EXPECT_EQ(handlers[0].acks, kRounds);
    EXPECT_EQ(handlers[1].acks, kRounds);
    EXPECT_EQ(handlers[0].lastNumber, 10);
    EXPECT_EQ(handlers[1].lastNumber, 11);
}

}  // namespace
