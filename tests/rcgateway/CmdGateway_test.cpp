/*
 * Google Test cases for CmdGateway, driven through a Gateway attached to a FakeTransport. The
 * fixture sends CountedCmd commands, which count their own destruction, and records completions
 * and results in its done callback. Tests then inject acknowledgement or update text and check
 * what the gateway does with it. The cases cover wire stamping and checksum width, the cycling
 * table of sequence characters, eviction and persistence, acknowledgement matching and handler
 * failures, and the routing of updates, broadcasts and unknown commands to the gateway's parts.
 */
#include "CmdGateway.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "BrowseGateway.h"
#include "BrowseTestServer.h"
#include "ConfigGateway.h"
#include "FakeTransport.h"
#include "Gateway.h"
#include "Packet.h"
#include "PlayoutGateway.h"
#include "RcCmdSimpleCB.h"
#include "RecordGateway.h"
#include "RecordingRecordGWCB.h"

namespace {

// 26 + 26 + 10 = 62 characters, matching the 62 registrations the tests expect once every
// character is in use.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The character of the i-th command of a connection: 'A' to '9' in order, then 'A' again.
char seqChar(int i) {
    return kAlphabet[i % CmdGateway::kNumSeqChars];
}

// A simple command that counts its destruction.
class CountedCmd : public RcCmdSimpleCB {
  public:
    // The counter must outlive the command, because the gateway may destroy it at any later point.
    CountedCmd(int* destroyed, bool persistent)
        : RcCmdSimpleCB("PING", "server", persistent), destroyed_(destroyed) {}
    ~CountedCmd() override { ++*destroyed_; }

  private:
    int* destroyed_;
};

class CmdGatewayTest : public ::testing::Test {
  protected:
    // listener_ and transport_ are declared before gateway_, so both exist when the gateway is
    // built. The destructor detaches the transport before any member is destroyed.
    CmdGatewayTest() : gateway_(kTestGatewayName, &listener_) { cg()->setConnection(&transport_); }
    ~CmdGatewayTest() override { cg()->clearConnection(); }

    CmdGateway* cg() { return gateway_.getCmdGateway(); }

    // Sends a counted command; returns its sequence character (0 when it did not go out).
    char send(bool persistent = false) {
        CountedCmd* cmd = new CountedCmd(&destroyed_, persistent);
        cmd->setCallback(MakeCallBack(this, &CmdGatewayTest::done));
        cmd->setId(cg()->nextCmdId());
        size_t before = transport_.numSent();
        cg()->SendPkt(cmd);
        if (transport_.numSent() == before) return 0;
        return transport_.lastSent()->GetOutSeqChar();
    }
    void done(RcCmdSimpleCB* cmd, GWCmdResult& r) {
        // A one-shot throw before anything is recorded, so the failed completion leaves no trace
        // in completed_ or results_.
        if (throwInDone_) {
            throwInDone_ = false;
            throw std::bad_alloc();
        }
        completed_.push_back(cmd->id());
        results_.push_back(r);
        // Sends a second command from inside the acknowledgement callback, while the gateway is
        // still handling that acknowledgement.
        if (followUp_) {
            followUp_ = false;
            followUpChar_ = send();
        }
    }
    void deliver(const std::string& text) {
        transport_.inject(text);
        transport_.deliverAll();
    }

    RecordingGatewayCB listener_;
    FakeTransport transport_;
    Gateway gateway_;
    int destroyed_ = 0;
    std::vector<int> completed_;
    std::vector<GWCmdResult> results_;
    bool followUp_ = false;
    char followUpChar_ = 0;
    bool throwInDone_ = false;  // the next completion throws
};

TEST_F(CmdGatewayTest, StampsTheWirePacket) {
    gateway_.GetDests(false, false, false);
    // The first command of a connection is stamped with sequence character A, the gateway's name
    // as source and "server" as destination.
    EXPECT_EQ("#GatewayConnection#@server@A$WHO$<DESTINATION>~f099\r\n", transport_.sentText(0));
}

TEST_F(CmdGatewayTest, ChecksumCount) {
    // Position of the '~' from the end: CR LF and two hex digits per checksum byte.
    auto tildeFromEnd = [this](size_t i) {
        std::string text = transport_.sentText(i);
        return text.size() - 1 - text.rfind('~');
    };
    send();
    EXPECT_EQ(6u, tildeFromEnd(0));
    // A count of 3 is refused and the width stays at two bytes. A count of 0 leaves only CR LF
    // after '~' (2), and a count of 1 gives 4.
    EXPECT_FALSE(cg()->SetNumChk(3));
    send();
    EXPECT_EQ(6u, tildeFromEnd(1));
    EXPECT_TRUE(cg()->SetNumChk(0));
    send();
    EXPECT_EQ(2u, tildeFromEnd(2));
    EXPECT_TRUE(cg()->SetNumChk(1));
    send();
    EXPECT_EQ(4u, tildeFromEnd(3));
}

TEST_F(CmdGatewayTest, SequenceCharactersCycleAndEvictTheOldest) {
    for (int i = 0; i < CmdGateway::kNumSeqChars; ++i) {
        ASSERT_EQ(seqChar(i), send()) << i;
    }
    EXPECT_EQ(62, cg()->numRegistered());
    LogCapture log;
    // The 63rd send wraps to A and evicts A's unacknowledged command. That command is destroyed
    // without its callback, and the table stays full at 62.
    EXPECT_EQ('A', send());
    EXPECT_EQ(1, destroyed_);
    EXPECT_TRUE(log.contains("CmdGateway::SendPkt - removing unhandled command A"));
    EXPECT_TRUE(completed_.empty());
    EXPECT_EQ(62, cg()->numRegistered());
}

TEST_F(CmdGatewayTest, EachConnectionStartsAtA) {
    send();
    send();
    // A new connection starts with an empty table and at A again. The fixture's transport is
    // reattached afterwards so its destructor detaches the right connection.
    cg()->clearConnection();
    FakeTransport other;
    cg()->setConnection(&other);
    EXPECT_EQ(0, cg()->numRegistered());
    cg()->SendPkt(new CountedCmd(&destroyed_, false));
    ASSERT_EQ(1u, other.numSent());
    EXPECT_EQ('A', other.lastSent()->GetOutSeqChar());
    cg()->clearConnection();
    cg()->setConnection(&transport_);
}

TEST_F(CmdGatewayTest, PersistentCommandKeepsItsCharacter) {
    ASSERT_EQ('A', send(true));
    for (int i = 1; i < CmdGateway::kNumSeqChars; ++i) send();
    LogCapture log;
    // The persistent holder of A is skipped and kept, so the wrap lands on B and destroys the
    // command that held it.
    EXPECT_EQ('B', send());
    EXPECT_TRUE(log.contains("CmdGateway::SendPkt - not removing unhandled persistent command A"));
    EXPECT_EQ(1, destroyed_);  // the command that held 'B'
}

TEST_F(CmdGatewayTest, FullTableOfPersistentCommandsFailsTheSend) {
    for (int i = 0; i < CmdGateway::kNumSeqChars; ++i) send(true);
    LogCapture log;
    CountedCmd* extra = new CountedCmd(&destroyed_, false);
    // With every character held by a persistent command there is nothing to evict. The send fails
    // and the gateway destroys the command itself, so destroyed_ reaches 1.
    EXPECT_FALSE(cg()->SendPkt(extra));
    EXPECT_TRUE(log.contains("CmdGateway::SendPkt - packet failed, no free sequence character"));
    EXPECT_EQ(1, destroyed_);  // the unsent command is released, not leaked
    EXPECT_EQ(62, cg()->numRegistered());
}

TEST_F(CmdGatewayTest, FollowUpSentFromAnAckNeverTakesTheAcknowledgedCharacter) {
    // After 62 sends the next character is A again. The acknowledgement of A triggers the
    // follow-up, which must skip A because A is mid-acknowledgement.
    for (int i = 0; i < CmdGateway::kNumSeqChars; ++i) send();  // next character is 'A' again
    followUp_ = true;
    LogCapture log;
    deliver(ackText('A', "OK"));
    EXPECT_EQ('B', followUpChar_);
    EXPECT_TRUE(log.contains("CmdGateway::SendPkt - not removing command in progres A"));
    EXPECT_EQ(2, destroyed_);  // 'A' after its acknowledgement, 'B' evicted by the follow-up
    // 62 registered, minus A after its acknowledgement, minus the evicted B, plus the follow-up on
    // B, gives 61.
    EXPECT_EQ(61, cg()->numRegistered());
}

TEST_F(CmdGatewayTest, CommandIdsStartAtOne) {
    EXPECT_EQ(1, cg()->nextCmdId());
    EXPECT_EQ(2, cg()->nextCmdId());
}

TEST_F(CmdGatewayTest, RxdThenOkCompletesOnceAndDestroys) {
    char c = send();
    // RXD is an interim acknowledgement: the command stays registered and its callback does not
    // run until the final OK.
    deliver(ackText(c, "RXD"));
    EXPECT_EQ(1, cg()->numRegistered());
    EXPECT_TRUE(completed_.empty());
    deliver(ackText(c, "OK"));
    EXPECT_EQ(0, cg()->numRegistered());
    EXPECT_EQ(1u, completed_.size());
    EXPECT_EQ(1, destroyed_);
    deliver(ackText(c, "OK"));  // a repeated acknowledgement finds nothing
    EXPECT_EQ(1u, completed_.size());
}

TEST_F(CmdGatewayTest, AckMatchingAndDestination) {
    char c = send();
    Packet stray;
    ASSERT_TRUE(stray.Decode(ackText('Z', "OK").c_str(), static_cast<unsigned>(ackText('Z', "OK").size())));
    LogCapture log;
    // An acknowledgement for a character with no registered command returns false and logs.
    EXPECT_FALSE(cg()->HandleAck(stray, 0, 0));
    EXPECT_TRUE(log.contains("CmdGateway::HandleAck - no handler for ACK seq char Z"));
    std::string other = ackText(c, "OK", {}, "SomeoneElse");
    Packet foreign;
    ASSERT_TRUE(foreign.Decode(other.c_str(), static_cast<unsigned>(other.size())));
    // An acknowledgement addressed to another name returns true but leaves the command registered
    // and uncompleted.
    EXPECT_TRUE(cg()->HandleAck(foreign, 0, 0));
    EXPECT_EQ(1, cg()->numRegistered());
    EXPECT_TRUE(completed_.empty());
}

TEST_F(CmdGatewayTest, FailedHandlerStillRemovesTheCommand) {
    char c = send();
    LogCapture log;
    // This ERROR carries TEXT instead of MESSAGE, so the handler fails. The command is still
    // removed and destroyed, and the completion callback never runs.
    deliver(ackText(c, "ERROR", {{"TEXT", "05 no message tag"}}));
    EXPECT_TRUE(log.contains(std::string("CmdGateway::HandleAck - handler failed for ACK seq char ") + c));
    EXPECT_EQ(0, cg()->numRegistered());
    EXPECT_TRUE(completed_.empty());
    EXPECT_EQ(1, destroyed_);
}

// A handler that throws (memory exhausted, say) does not escape the receive path, and the packets
// after it are still read.
TEST_F(CmdGatewayTest, AThrowingHandlerLosesOnlyItsPacket) {
    const char thrower = send();
    const char next = send();
    throwInDone_ = true;
    LogCapture log;
    // Both acknowledgements arrive in one injected chunk. The first handler's bad_alloc is logged,
    // and only the second command completes.
    transport_.inject(ackText(thrower, "OK") + ackText(next, "OK"));
    EXPECT_NO_THROW(transport_.deliverAll());
    EXPECT_TRUE(log.contains("std::bad_alloc")) << log.text();
    EXPECT_EQ(1u, completed_.size());
}

// Nor does it leave its character marked as being acknowledged: when the character comes round
// again it is taken, though no other acknowledgement came in between.
TEST_F(CmdGatewayTest, AThrowingHandlerLeavesNoCharacterInProgress) {
    const char thrower = send();
    throwInDone_ = true;
    deliver(ackText(thrower, "OK"));
    LogCapture log;
    for (int i = 1; i < CmdGateway::kNumSeqChars; ++i) send();
    // After 61 more sends the wrap reaches the thrower's character again, and it is handed out
    // without the "in progress" skip.
    EXPECT_EQ(thrower, send());
    EXPECT_FALSE(log.contains("not removing command in progres")) << log.text();
}

TEST_F(CmdGatewayTest, EveryFinalAcknowledgementCompletesAndReleases) {
    struct Row {
        const char* kind;
        std::vector<TestParam> params;
        const char* text;
    };
    const Row rows[] = {
        {"OK", {{"PING", ""}}, "<OK>"},
        {"WARNING", {{"MESSAGE", "1f later"}}, "<WARNING> 31 1f later"},
        {"ERROR", {{"MESSAGE", "2a refused"}}, "<ERROR> 42 2a refused"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        char c = send();
        deliver(ackText(c, row.kind, row.params));
        ++n;
        ASSERT_EQ(static_cast<size_t>(n), results_.size());
        EXPECT_EQ(row.text, results_.back().toString());
        EXPECT_EQ(n, destroyed_);
        EXPECT_EQ(0, cg()->numRegistered());
    }
}

TEST_F(CmdGatewayTest, FailedSendsStayRegisteredUntilCleared) {
    transport_.setSendResult(false);
    LogCapture log;
    CountedCmd* cmd = new CountedCmd(&destroyed_, false);
    // A send that fails to transmit stays registered. A send with no connection at all destroys
    // its command at once, which is why destroyed_ is 1 until clear_ackhandlers releases the first
    // command.
    EXPECT_FALSE(cg()->SendPkt(cmd));
    EXPECT_TRUE(log.contains("CmdGateway::SendPkt - packet failed to transmit"));
    EXPECT_EQ(1, cg()->numRegistered());
    cg()->clearConnection();
    CountedCmd* detached = new CountedCmd(&destroyed_, false);
    EXPECT_FALSE(cg()->SendPkt(detached));
    EXPECT_TRUE(log.contains("CmdGateway::SendPkt - no rcconnection_ !"));
    EXPECT_EQ('C', detached->getPacket().GetOutSeqChar());  // clearing moves the alphabet one step on
    EXPECT_EQ(1, destroyed_);
    EXPECT_EQ(1, cg()->numRegistered());
    cg()->clear_ackhandlers();
    EXPECT_EQ(2, destroyed_);
    // With no connection left attached, clearConnection reports false.
    EXPECT_FALSE(cg()->clearConnection());
}

TEST_F(CmdGatewayTest, UpdatesForMissingTargetsAreRefused) {
    struct Row {
        const char* name;
        int code;
        intptr_t v2;
        const char* warn;
    };
    // Each row's code and second value select an update kind whose target the unstarted gateway
    // lacks (record gateways, zones, online handler, browse gateway), or a kind it does not
    // recognise. Each row must return false and log its warning.
    const Row rows[] = {
        {"cd tray drive 0", 6, 0, "CmdGateway::HandleUpdate - record update  with id 0 but nRG 0"},
        {"cd type drive 3", 1030, 3, "CmdGateway::HandleUpdate - record update  with id 3 but nRG 0"},
        {"mode without zone", 0, 0,
         "CmdGateway::HandleUpdate - play update withSourceID server but no matching POZ"},
        {"online without NG", 4, 0, "CmdGateway::HandleUpdate - online update but no NG !"},
        {"cache without BGW", 11, 0, "CmdGateway::HandleUpdate - cache/playlistdb update but no BGW !"},
        {"record kind", 3, 0, "CmdGateway::HandleUpdate called with unrecognized cmd 3 "},
    };
    Packet pkt;
    pkt.SetHeader("UPDATE", "server", kTestGatewayName);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        EXPECT_FALSE(cg()->HandleUpdate(pkt, row.code, 0, row.v2, 0, 0, 0, 0));
        EXPECT_TRUE(log.contains(row.warn)) << log.text();
    }
    // A TRACKDB update without record gateways is not handled and logs nothing.
    EXPECT_FALSE(cg()->HandleUpdate(pkt, 5, 0, 0, 0, 0, 0, 0));
}

// Every record gateway sees a track-database update and the last one decides whether the browse
// gateway gets it; without CD drives it goes straight to the browse gateway.
TEST(CmdGatewayTrackDB, RoutesTrackDBUpdates) {
    struct Row {
        const char* name;
        int drives;
        bool browse;
        int type;  // TrackDBUpdateType; 6 is one no record gateway knows
        bool handled;
        size_t driveCalls, browseCalls;  // per drive, and at the browse listener
    };
    // Each row builds a fresh gateway through runStartup with the given drive count and optionally
    // a browse gateway. Code 5 with v2=4 is routed, and the browse listener must see the row's
    // type and media id 4.
    const Row rows[] = {
        {"no drives", 0, true, TDBU_DELETE, true, 0, 1},
        {"no drives, nobody listening", 0, false, TDBU_DELETE, false, 0, 0},
        {"two drives", 2, true, TDBU_RECORD, true, 1, 1},
        {"two drives, no browse gateway", 2, false, TDBU_RECORD, true, 1, 0},
        {"a new album reaches only the browse gateway", 1, true, TDBU_MEDIA, true, 0, 1},
        {"an unknown mode stops at the drives", 2, true, 6, false, 0, 0},
        {"an unknown mode without drives", 0, true, 6, true, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeTransport transport;
        RecordingGatewayCB listener;
        Gateway gateway(kTestGatewayName, &listener);
        TestServer server;
        server.drives = row.drives;
        ASSERT_TRUE(runStartup(gateway, transport, listener, server, false, true, row.browse));
        std::vector<RecordingRecordGWCB> drives(static_cast<size_t>(row.drives));
        // Record gateways are numbered from 1, so drive d gets listener drives[d-1].
        for (int d = 1; d <= row.drives; ++d) gateway.getRG(d)->set_listener(&drives[d - 1]);
        RecordingBrowseGWCB browse;
        if (row.browse) {
            gateway.getBrowseGateway()->registerCB(&browse);
            gateway.getBrowseGateway()->setTrackDBUpdates(true, 7);
        }
        Packet pkt;
        pkt.SetHeader("UPDATE", "server", kTestGatewayName);
        pkt.AddParam("TRACKDB", "");
        pkt.AddParam("INFO", "x");
        EXPECT_EQ(row.handled, gateway.getCmdGateway()->HandleUpdate(pkt, 5, row.type, 4, 0, 0, 0, 0));
        for (const RecordingRecordGWCB& d : drives) EXPECT_EQ(row.driveCalls, d.of("trackdb_update").size());
        const auto updates = browse.of("trackdb_update");
        ASSERT_EQ(row.browseCalls, updates.size());
        if (!updates.empty()) {
            EXPECT_EQ(row.type, updates[0].update.update_type);
            EXPECT_EQ(4u, updates[0].update.mediaid);
        }
        gateway.getCmdGateway()->clearConnection();
    }
}

// The same over the wire, as a server without CD drives sends it.
TEST(CmdGatewayTrackDB, ServerWithoutDrivesDeliversTrackDBUpdates) {
    FakeTransport transport;
    RecordingGatewayCB listener;
    Gateway gateway(kTestGatewayName, &listener);
    ASSERT_TRUE(runStartup(gateway, transport, listener, TestServer(), false, true, true));
    ASSERT_EQ(0, gateway.numRG());
    RecordingBrowseGWCB browse;
    gateway.getBrowseGateway()->registerCB(&browse);
    gateway.getBrowseGateway()->setTrackDBUpdates(true, 7);
    // Here the update arrives as wire text; its ID 12 must reach the browse listener as the media
    // id.
    transport.inject(packetText(
        "UPDATE", {{"TRACKDB", ""}, {"INFO", "DELETE"}, {"MEDIA", ""}, {"ID", "12"}, {"ITEM", "Any"}}));
    transport.deliverAll();
    const auto updates = browse.of("trackdb_update");
    ASSERT_EQ(1u, updates.size());
    EXPECT_EQ(TDBU_DELETE, updates[0].update.update_type);
    EXPECT_EQ(12u, updates[0].update.mediaid);
    gateway.getCmdGateway()->clearConnection();
}

TEST_F(CmdGatewayTest, UpdatesForAnotherDestinationAreIgnored) {
    Packet pkt;
    pkt.SetHeader("UPDATE", "server", "Another");
    // A destination other than this gateway is accepted (true) but not acted on, so no power mode
    // is recorded.
    EXPECT_TRUE(cg()->HandleUpdate(pkt, 14, 5, 0, 0, 0, 0, 0));
    EXPECT_TRUE(listener_.powerModes.empty());
}

// A zone update goes to every zone of the name it comes from, and to no other: each zone's mirror
// shows whether the update reached it.
TEST_F(CmdGatewayTest, ZoneUpdatesReachEveryZoneOfThatName) {
    TestServer server;
    // Two zones share the name Lounge; both at indexes 0 and 2 must get the flags, while Kitchen
    // at index 1 must not.
    server.zones = {"Lounge", "Kitchen", "Lounge"};
    ASSERT_TRUE(runStartup(gateway_, transport_, listener_, server));
    LogCapture log;
    deliver(packetText("UPDATE", {{"PLAY", ""}, {"FLAG", ""}, {"RANDOM", "ON"}, {"REPEAT", "ON"}}, "Lounge"));
    EXPECT_FALSE(log.contains("no matching POZ"));
    EXPECT_TRUE(gateway_.getPOZ(0)->get_random());
    EXPECT_TRUE(gateway_.getPOZ(0)->get_repeat());
    EXPECT_TRUE(gateway_.getPOZ(2)->get_random());
    EXPECT_TRUE(gateway_.getPOZ(2)->get_repeat());
    EXPECT_FALSE(gateway_.getPOZ(1)->get_random());
    EXPECT_FALSE(gateway_.getPOZ(1)->get_repeat());
}

TEST_F(CmdGatewayTest, PowerAndConfigUpdatesAreRouted) {
    RecordingConfigGWCB config;
    gateway_.getConfigGateway()->listener = &config;
    deliver(packetText("UPDATE", {{"POWER", ""}, {"MODE", "SLEEP"}}));
    ASSERT_EQ(1u, listener_.powerModes.size());
    // Power mode SLEEP reaches the listener as the value 4.
    EXPECT_EQ(4, listener_.powerModes[0]);
    deliver(packetText("UPDATE", {{"CONFIG", "Information"}, {"ITEM", "Name"}, {"HAS", "Studio"}}));
    ASSERT_EQ(1u, config.calls.size());
    EXPECT_EQ("update", config.calls[0].op);
    EXPECT_EQ(2, config.calls[0].destType);
    EXPECT_EQ("Information", config.calls[0].category);
    EXPECT_EQ("Name", config.calls[0].item);
    EXPECT_EQ("Studio", config.calls[0].value);
}

TEST_F(CmdGatewayTest, BroadcastsAreRelayedEvenWithMissingFields) {
    deliver(packetText("BROADCAST", {{"MESSAGE", "Going down"}, {"TYPE", "INFO"}, {"DETAIL", "soon"}},
                       "server", "anyone"));
    LogCapture log;
    // This broadcast has no TYPE. It is still relayed, with TYPE and DETAIL both empty even though
    // DETAIL was sent, and the parse failure is logged.
    deliver(packetText("BROADCAST", {{"MESSAGE", "Hello"}, {"DETAIL", "d"}}));
    ASSERT_EQ(2u, listener_.broadcasts.size());
    EXPECT_EQ((std::vector<std::string>{"Going down", "INFO", "soon"}), listener_.broadcasts[0]);
    EXPECT_EQ((std::vector<std::string>{"Hello", "", ""}), listener_.broadcasts[1]);
    EXPECT_TRUE(log.contains("CmdGateway: HandleBroadcast failed to parse TYPE"));
}

TEST_F(CmdGatewayTest, OtherCommandWordsAreUnimplemented) {
    LogCapture log;
    // An incoming PING command word reaches the unimplemented handler, which only logs.
    deliver(packetText("PING", {}));
    EXPECT_TRUE(log.contains("CmdGateway: CmdUnimpl call to unimplemented DoPing"));
}

}  // namespace

namespace {

TEST(CmdGatewayDetached, StampsWithoutSendingAndFirstCharacterIsA) {
    Gateway gateway(kTestGatewayName, nullptr);
    RcCmdSimpleCB* cmd = new RcCmdSimpleCB("PING", "server", false);
    // A gateway with no listener and no connection refuses the send, yet the command is stamped
    // and kept in the gateway's table, which now owns it.
    EXPECT_FALSE(gateway.getCmdGateway()->SendPkt(cmd));
    // Still registered, and stamped.
    EXPECT_EQ('A', cmd->getPacket().GetOutSeqChar());
    EXPECT_EQ(kTestGatewayName, cmd->getPacket().GetSourceId());
    EXPECT_EQ(1, gateway.getCmdGateway()->numRegistered());
}

}  // namespace
