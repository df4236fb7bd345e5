// The online lookup commands and the online gateway over the in-memory transport: encodings,
// replies, the mirror following ONLINE, LOOKUP and LOOKUP SERVICE updates, and the listener.
#include "NetGateway.h"

#include <gtest/gtest.h>

#include "CommandProbe.h"
#include "Gateway.h"
#include "NetGWCB.h"
#include "RcCmd_LOOKUP.h"
#include "RcCmd_ONLINE_WANT.h"
#include "RcCmd_STATUS_LOOKUP.h"
#include "RcCmd_STATUS_LOOKUP_SERVICE.h"
#include "RcCmd_STATUS_ONLINE.h"
#include "RcCmd_STATUS_ONLINE_ID.h"
#include "RcCmd_UPDATE_TRACKDB.h"
#include "RcText.h"

namespace {

// Records every online gateway call as one line.
class RecordingNetGWCB : public NetGWCB {
  public:
    // Ack overrides go through add(), giving "op id result rest"; std::to_string writes the bool w
    // as 0 or 1, followed by type.
    void NGCB_ack_go_online(int t, GWCmdResult r, bool w, std::string& type) override {
        add("ack_go_online", t, r, std::to_string(w) + " " + type);
    }
    void NGCB_ack_online_updates(int t, GWCmdResult r) override { add("ack_online_updates", t, r, ""); }
    // Updates the server sends unasked carry no id or result: "online <state> <status>".
    void NGCB_online(int s, OnlineStatus& st) override {
        calls.push_back("online " + std::to_string(s) + " " + toString(st));
    }
    void NGCB_ack_status_online(int t, GWCmdResult r, int s, std::string& id) override {
        add("ack_status_online", t, r, std::to_string(s) + " " + id);
    }
    void NGCB_ack_status_online_id(int t, GWCmdResult r, int s, OnlineStatus& st) override {
        add("ack_status_online_id", t, r, std::to_string(s) + " " + toString(st));
    }
    void NGCB_ack_status_lookup(int t, GWCmdResult r, LookupQueueState& q) override {
        add("ack_status_lookup", t, r, toString(q));
    }
    void NGCB_ack_lookup_updates(int t, GWCmdResult r) override { add("ack_lookup_updates", t, r, ""); }
    void NGCB_lookup_queue(LookupQueueState& q) override { calls.push_back("queue " + toString(q)); }
    void NGCB_ack_update_trackdb(int t, GWCmdResult r, int a, int b, int c) override {
        add("ack_update_trackdb", t, r,
            std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }
    void NGCB_ack_stop_lookup(int t, GWCmdResult r) override { add("ack_stop_lookup", t, r, ""); }
    void NGCB_ack_lookup_service(int t, GWCmdResult r, std::string l, bool nl, std::string o,
                                 bool no) override {
        add("ack_lookup_service", t, r, l + " " + std::to_string(nl) + " " + o + " " + std::to_string(no));
    }
    void NGCB_ack_cancel_lookup_service(int t, GWCmdResult r) override { add("ack_cancel", t, r, ""); }
    void NGCB_ack_lookup_service_updates(int t, GWCmdResult r) override {
        add("ack_service_updates", t, r, "");
    }
    void NGCB_ack_status_lookup_service(int t, GWCmdResult r, LookupServiceState& s) override {
        add("ack_status_lookup_service", t, r, toString(s));
    }
    void NGCB_lookup_service(LookupServiceState& s) override { calls.push_back("service " + toString(s)); }

    std::vector<std::string> calls;

  private:
    // The op name ends at the first space, which RequestsAndTheirResults cuts off before comparing
    // the rest.
    void add(const char* op, int t, const GWCmdResult& r, const std::string& rest) {
        calls.push_back(std::string(op) + " " + std::to_string(t) + " " + r.toString() + " " + rest);
    }
};

// Each row's factory makes a command with new, and request() gives its text. For RcCmd_LOOKUP(id,
// kind), id 0 leaves out <ID>; kind 1 adds <ITEM>Text, 2 adds <ITEM>CoverArt, 3 adds <FULL> and 0
// adds nothing. UPDATE_TRACKDB is built with a null gateway and is only encoded.
TEST(OnlineCommands, RequestEncodings) {
    struct Row {
        const char* name;
        std::function<RcCmd*()> make;
        const char* request;
    } rows[] = {
        {"go online", [] { return new RcCmd_ONLINE_WANT(true); }, "ONLINE server <WANT><ON>"},
        {"go offline", [] { return new RcCmd_ONLINE_WANT(false); }, "ONLINE server <WANT><OFF>"},
        {"status online", [] { return new RcCmd_STATUS_ONLINE(); }, "STATUS server <ONLINE>"},
        {"status online id", [] { return new RcCmd_STATUS_ONLINE_ID("17"); }, "STATUS server <ONLINE><ID>17"},
        {"update trackdb", [] { return new RcCmd_UPDATE_TRACKDB(nullptr); },
         "ONLINE server <UPDATE><TRACKDB>"},
        {"status lookup", [] { return new RcCmd_STATUS_LOOKUP(); }, "STATUS server <LOOKUP>"},
        {"status lookup service", [] { return new RcCmd_STATUS_LOOKUP_SERVICE(); },
         "STATUS server <LOOKUP><SERVICE>"},
        {"lookup all, no id", [] { return new RcCmd_LOOKUP(0, 3); }, "LOOKUP server <MEDIA><FULL>"},
        {"lookup text", [] { return new RcCmd_LOOKUP(25, 1); }, "LOOKUP server <MEDIA><ID>25<ITEM>Text"},
        {"lookup cover art", [] { return new RcCmd_LOOKUP(25, 2); },
         "LOOKUP server <MEDIA><ID>25<ITEM>CoverArt"},
        {"lookup nothing", [] { return new RcCmd_LOOKUP(25, 0); }, "LOOKUP server <MEDIA><ID>25"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Owns the command for the row; the factory returns a raw pointer.
        std::unique_ptr<RcCmd> cmd(row.make());
        EXPECT_EQ(request(*cmd), row.request);
    }
    // Only the ON request is persistent.
    EXPECT_TRUE(RcCmd_ONLINE_WANT(true).isPersistent());
    EXPECT_FALSE(RcCmd_ONLINE_WANT(false).isPersistent());
}

// The reply of a lookup service whose session has finished, with its text items' counts.
std::vector<TestParam> finishedServiceReply(const std::string& done, const std::string& failed) {
    // Header LOOKUP SERVICE, event Finished, status IDLE and lookup session 3, then ONLINE with
    // online session 8, then the Text counts with none left.
    return {{"LOOKUP", ""}, {"SERVICE", ""},    {"EVENT", "Finished"}, {"STATUS", "IDLE"},
            {"ID", "3"},    {"ONLINE", ""},     {"ID", "8"},           {"ITEM", "Text"},
            {"DONE", done}, {"FAILED", failed}, {"LEFT", "0"}};
}

TEST(OnlineCommands, Replies) {
    LogCapture log;
    // Counts the callbacks of both ONLINE WANT commands.
    struct WantProbe {
        int calls = 0;
        void ack(RcCmd_ONLINE_WANT*, GWCmdResult) { ++calls; }
    } wp;
    RcCmd_ONLINE_WANT typed(true), untyped(true);
    typed.setCallback(MakeCallBack(&wp, &WantProbe::ack));
    untyped.setCallback(MakeCallBack(&wp, &WantProbe::ack));
    // An ERROR with a TYPE stores it as the error type; an unknown tag in its place leaves the
    // type empty and is logged as parameter 3. Both replies still complete and call back.
    EXPECT_TRUE(acknowledge(typed, "ERROR", {{"MESSAGE", "09 refused"}, {"TYPE", "Network"}}));
    EXPECT_EQ(typed.errorType(), "Network");
    EXPECT_TRUE(acknowledge(untyped, "ERROR", {{"MESSAGE", "09 refused"}, {"WHY", "x"}}));
    EXPECT_EQ(untyped.errorType(), "");
    EXPECT_TRUE(log.contains("RcCmd_ONLINE_WANT - unexpected param 3 WHY argument x"));
    EXPECT_EQ(wp.calls, 2);

    RcCmd_STATUS_ONLINE maybe;
    Probe<RcCmd_STATUS_ONLINE> op;
    maybe.setCallback(op.callback());
    // MAYBE is no known state: the reply still completes and calls back, but the state stays
    // unknown, no session id is taken and a warning is logged.
    EXPECT_TRUE(acknowledge(maybe, "OK", {{"ONLINE", "MAYBE"}}));
    EXPECT_EQ(op.calls, 1);
    EXPECT_EQ(maybe.onlineState(), RCGW_ONLINE_UNKNOWN);
    EXPECT_EQ(maybe.sessionId(), "");
    EXPECT_TRUE(log.contains("RcCmd_STATUS_ONLINE - unexpected argument MAYBE"));
    RcCmd_STATUS_ONLINE yes;
    EXPECT_TRUE(acknowledge(yes, "OK", {{"ONLINE", "YES"}, {"ID", "17"}}));
    EXPECT_EQ(yes.onlineState(), RCGW_ONLINE_YES);
    EXPECT_EQ(yes.sessionId(), "17");

    RcCmd_STATUS_ONLINE_ID byId("17");
    // The first STATUS sets the state to CONNECTING; TRY opens a block whose NUM, TOTAL, second
    // STATUS and INFO go into the status that toString prints as one line.
    EXPECT_TRUE(acknowledge(byId, "OK",
                            {{"ONLINE", ""},
                             {"ID", "17"},
                             {"STATUS", "CONNECTING"},
                             {"TRY", ""},
                             {"NUM", "2"},
                             {"TOTAL", "5"},
                             {"STATUS", "dialling"},
                             {"INFO", "001 x"}}));
    EXPECT_EQ(byId.onlineState(), RCGW_ONLINE_CONNECTING);
    EXPECT_EQ(toString(byId.status()), "session_id 17 TRY NUM 2 TOTAL 5 STATUS dialling INFO 001 x");

    RcCmd_LOOKUP lookup(4, 3);
    Probe<RcCmd_LOOKUP> lp;
    lookup.setCallback(lp.callback());
    // NEW after the lookup ID marks a new lookup session; the online ID 9 has no NEW after it, so
    // that session is not new.
    EXPECT_TRUE(
        acknowledge(lookup, "OK", {{"LOOKUP", ""}, {"ID", "4"}, {"NEW", ""}, {"ONLINE", ""}, {"ID", "9"}}));
    EXPECT_EQ(lp.calls, 1);
    EXPECT_EQ(lookup.lookupSessionId(), "4");
    EXPECT_TRUE(lookup.newLookupSession());
    EXPECT_EQ(lookup.onlineSessionId(), "9");
    EXPECT_FALSE(lookup.newOnlineSession());
    RcCmd_LOOKUP noOnline(4, 3);
    // Without the ONLINE part the reply does not complete.
    EXPECT_FALSE(acknowledge(noOnline, "OK", {{"LOOKUP", ""}, {"ID", "4"}}));

    RcCmd_STATUS_LOOKUP queue;
    Probe<RcCmd_STATUS_LOOKUP> qp;
    queue.setCallback(qp.callback());
    // QUEUE sets the queue state; the unknown ITEM value leaves both counts at -1 and is logged,
    // yet the reply completes.
    EXPECT_TRUE(acknowledge(queue, "OK", {{"LOOKUP", "QUEUE"}, {"ITEM", "Any"}, {"NUM", "5"}}));
    EXPECT_EQ(qp.calls, 1);
    EXPECT_EQ(toString(queue.state()), "LookupQueueState state LQ_queue num_text -1 num_coverart -1");
    EXPECT_TRUE(log.contains("RcCmd_STATUS_LOOKUP::parseAck - unexpected <ITEM> argument Any"));

    RcCmd_STATUS_LOOKUP_SERVICE service;
    // As read here, Finished gives lastevent 7 and IDLE gives state 0. Kinds the reply leaves out
    // stay at -1, so only Text counts toward itemKinds, and the session counts as ended.
    EXPECT_TRUE(acknowledge(service, "OK", finishedServiceReply("10", "1")));
    const LookupServiceState& s = service.state();
    EXPECT_EQ(s.lastevent, 7);
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(s.lookup_session_id, "3");
    EXPECT_EQ(s.online_session_id, "8");
    EXPECT_EQ(toString(s.textstatus), "ItemLookupStatus[  done 10 failed 1 left 0]");
    EXPECT_EQ(s.coverartstatus.done, -1);
    EXPECT_EQ(s.totalstatus.left, -1);
    EXPECT_TRUE(s.sessionEnded());
    EXPECT_EQ(s.itemKinds(), 1);
}

// Counts whose sum passes the int range: the total is taken in 64 bits, so the kind still counts.
TEST(OnlineCommands, LookupCountsNearTheIntLimitKeepTheirKind) {
    RcCmd_STATUS_LOOKUP_SERVICE service;
    // 2000000000 + 2000000000 = 4000000000, beyond the 2147483647 an int holds; total() must
    // report 4000000000 and Text must still count as a kind.
    EXPECT_TRUE(acknowledge(service, "OK", finishedServiceReply("2000000000", "2000000000")));
    EXPECT_EQ(service.state().textstatus.total(), 4000000000LL);
    EXPECT_EQ(service.state().itemKinds(), 1);
}

TEST(OnlineCommands, TrackDatabaseLookupNeedsItsCounts) {
    // A reply completes when TOTAL comes first among the counts, whether OK or ERROR; FAILED ahead
    // of TOTAL, or a WARNING with no counts, does not complete and calls no listener.
    struct Row {
        const char* name;
        const char* kind;
        std::vector<TestParam> params;
        bool completes;
    } rows[] = {
        {"OK", "OK", {{"TOTAL", "100"}, {"FAILED", "2"}, {"LEFT", "50"}}, true},
        {"OK without TOTAL first", "OK", {{"FAILED", "2"}, {"TOTAL", "100"}}, false},
        {"ERROR with counts",
         "ERROR",
         {{"MESSAGE", "04 offline"}, {"TOTAL", "100"}, {"FAILED", "2"}, {"LEFT", "50"}},
         true},
        {"WARNING without counts", "WARNING", {{"MESSAGE", "04 busy"}}, false},
    };
    // The NetGateway is built directly on a gateway that has no listener; each command is given
    // &net, so its acknowledgement reaches cb.
    Gateway gw(kTestGatewayName, nullptr);
    NetGateway net(&gw);
    RecordingNetGWCB cb;
    net.setListener(&cb);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cb.calls.clear();
        RcCmd_UPDATE_TRACKDB cmd(&net);
        // The id set here is the one the listener call reports.
        cmd.setId(4);
        EXPECT_EQ(acknowledge(cmd, row.kind, row.params), row.completes);
        if (!row.completes) {
            EXPECT_TRUE(cb.calls.empty());
            continue;
        }
        ASSERT_EQ(cb.calls.size(), 1u);
        // The last eight characters are total, failed and left: "100 2 50".
        EXPECT_EQ(cb.calls[0].substr(cb.calls[0].size() - 8), "100 2 50");
    }
}

class NetTest : public ::testing::Test {
  public:
    // Runs start-up with zones, drives and browse off, then drops the responder and the captured
    // start-up packets, so index 0 is the first packet the test causes and nothing is answered
    // unless the test answers it.
    void start(const std::string& version = "01.04") {
        TestServer server;
        server.version = version;
        gw_.reset(new Gateway(kTestGatewayName, &gcb_));
        ASSERT_TRUE(runStartup(*gw_, transport_, gcb_, server, false, false, false));
        transport_.setResponder(nullptr);
        transport_.clearSent();
        net()->setListener(&cb_);
    }
    NetGateway* net() { return gw_->getNetGateway(); }
    void update(const std::vector<TestParam>& params) { deliverUpdate(transport_, params); }
    // Answers the i-th sent packet with OK, then delivers the reply and any follow-up.
    void answer(size_t i, const std::vector<TestParam>& params) {
        std::unique_ptr<Packet> p = transport_.sentPacket(i);
        ASSERT_TRUE(p) << sentDescribed(transport_, i);
        answerOK(transport_, *p, params);
        transport_.deliverAll();
    }
    std::string sent(size_t i) const { return sentDescribed(transport_, i); }

    FakeTransport transport_;
    RecordingGatewayCB gcb_;
    RecordingNetGWCB cb_;
    std::unique_ptr<Gateway> gw_;
};

// Before any update: unknown online state, an empty session, queue LQ_done with counts of -1, and
// every service field at -1.
TEST_F(NetTest, ANewGatewayStartsDefined) {
    start();
    EXPECT_EQ(net()->online_state(), RCGW_ONLINE_UNKNOWN);
    EXPECT_EQ(net()->online_session_id(), "");
    EXPECT_EQ(toString(net()->get_lookup_queue_state()),
              "LookupQueueState state LQ_done num_text -1 num_coverart -1");
    const LookupServiceState& s = net()->get_lookup_service_state();
    EXPECT_EQ(s.lastevent, -1);
    EXPECT_EQ(s.state, -1);
    EXPECT_EQ(s.textstatus.done, -1);
}

TEST_F(NetTest, OnlineUpdates) {
    start();
    // ONLINE YES with a TRY block and ID 17 reports state 2; ONLINE NO reports 3 with an empty
    // status.
    update({{"ONLINE", "YES"},
            {"TRY", ""},
            {"NUM", "2"},
            {"TOTAL", "5"},
            {"STATUS", "up"},
            {"INFO", "000 fine"},
            {"ID", "17"}});
    update({{"ONLINE", "NO"}});
    EXPECT_EQ(cb_.calls,
              (std::vector<std::string>{"online 2 session_id 17 TRY NUM 2 TOTAL 5 STATUS up INFO 000 fine",
                                        "online 3 session_id  TRY NUM -1 TOTAL -1 STATUS  INFO "}));
    EXPECT_EQ(net()->online_state(), RCGW_ONLINE_NO);
    EXPECT_EQ(net()->online_session_id(), "17");  // kept from the update that carried it
    LogCapture log;
    Packet odd;
    // Command 4 with mode 7 is rejected: it returns false, logs a warning and resets the state to
    // unknown, with no listener call. Command 5 is not recognised at all.
    EXPECT_FALSE(net()->HandleUpdate(odd, 4, 7, 0, 0, 0, 0, 0));
    EXPECT_TRUE(log.contains("NetGateway::HandleUpdate_Online - unexpected mode 7"));
    EXPECT_EQ(net()->online_state(), RCGW_ONLINE_UNKNOWN);
    EXPECT_EQ(cb_.calls.size(), 2u);
    EXPECT_FALSE(net()->HandleUpdate(odd, 5, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(log.contains("NetGateway::HandleUpdate called with unrecognized cmd 5 "));
}

TEST_F(NetTest, LookupAndServiceUpdates) {
    start();
    // LOOKUP ACTIVE with Text 12 and CoverArt 3 fills the queue mirror.
    update({{"LOOKUP", "ACTIVE"}, {"ITEM", "Text"}, {"NUM", "12"}, {"ITEM", "CoverArt"}, {"NUM", "3"}});
    EXPECT_EQ(toString(net()->get_lookup_queue_state()),
              "LookupQueueState state LQ_active num_text 12 num_coverart 3");
    // Connected reads as lastevent 2 and ACTIVE as state 2; only CoverArt counts are given.
    update({{"LOOKUP", ""},
            {"SERVICE", ""},
            {"EVENT", "Connected"},
            {"STATUS", "ACTIVE"},
            {"ID", "3"},
            {"ONLINE", ""},
            {"ID", "8"},
            {"ITEM", "CoverArt"},
            {"DONE", "0"},
            {"FAILED", "0"},
            {"LEFT", "1"}});
    const LookupServiceState& s = net()->get_lookup_service_state();
    EXPECT_EQ(s.lastevent, 2);
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.coverartstatus.left, 1);
    EXPECT_FALSE(s.sessionEnded());
    EXPECT_EQ(cb_.calls.size(), 2u);
    // A damaged service update still reaches the listener with what was read; false.
    Packet damaged;
    damaged.AddParam("LOOKUP", "");
    damaged.AddParam("SERVICE", "");
    damaged.AddParam("EVENT", "Finished");
    // STATE stands where STATUS is expected: the event is still read, as lastevent 7 shows, but
    // the state is not.
    damaged.AddParam("STATE", "IDLE");
    EXPECT_FALSE(net()->HandleUpdate(damaged, 264, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(cb_.calls.size(), 3u);
    EXPECT_EQ(s.lastevent, 7);
    EXPECT_EQ(s.state, 2);  // after the mismatch: as it was
}

TEST_F(NetTest, SubscriptionsReadFirstAndDependOnTheVersion) {
    for (const char* version : {"01.03", "01.04"}) {
        SCOPED_TRACE(version);
        start(version);
        // Subscribing first sends a STATUS LOOKUP read, then the subscription, and only 01.04
        // appends <NUM>; version[4] is the last digit of the version text.
        net()->set_updates_lookup(true);
        EXPECT_EQ(sent(0), "STATUS server <LOOKUP>");
        EXPECT_EQ(sent(1),
                  std::string("STATUS server <UPDATE><LOOKUP>ON") + (version[4] == '4' ? "<NUM>" : ""));
    }
    // start() again gives a fresh gateway on 01.04 and clears the captured packets.
    start();
    net()->set_updates_online(true);
    // Turning service updates off sends only the subscription, with no read before it.
    net()->set_updates_lookup_service(false);
    EXPECT_EQ(sent(0), "STATUS server <ONLINE>");
    EXPECT_EQ(sent(1), "STATUS server <UPDATE><ONLINE>ON");
    EXPECT_EQ(sent(2), "STATUS server <UPDATE><LOOKUP><SERVICE>OFF");
    // The reply to the read updates the mirror and reaches the listener as an unsolicited online
    // call.
    answer(0, {{"ONLINE", "YES"}, {"ID", "21"}});
    EXPECT_EQ(cb_.calls.at(0), "online 2 session_id 21 TRY NUM -1 TOTAL -1 STATUS  INFO ");
    EXPECT_EQ(net()->online_session_id(), "21");
    // A poll goes to the listener only.
    const int id = net()->poll_status_online();
    // Packets 0 to 2 were the read and the two subscriptions, so the poll is packet 3; its NO
    // answer reaches the listener as an ack but leaves the mirror at YES.
    answer(3, {{"ONLINE", "NO"}});
    EXPECT_EQ(cb_.calls.back(), "ack_status_online " + std::to_string(id) + " <OK> 3 ");
    EXPECT_EQ(net()->online_state(), RCGW_ONLINE_YES);
}

// Each row sends one request, checks its text, answers it with OK and expects exactly one listener
// call.
TEST_F(NetTest, RequestsAndTheirResults) {
    start();
    struct Row {
        const char* name;
        std::function<int(NetGateway*)> send;
        const char* request;
        std::vector<TestParam> reply;
        const char* rest;  // the call after "op id result "
    } rows[] = {
        {"go online", [](NetGateway* n) { return n->go_online(true); }, "ONLINE server <WANT><ON>", {}, "1 "},
        {"stop lookup",
         [](NetGateway* n) { return n->stop_lookup(); },
         "ONLINE server <UPDATE><TRACKDB><ABORT>",
         {{"TRACKDB", ""}},
         ""},
        {"cancel",
         [](NetGateway* n) { return n->cancel_lookup_service(); },
         "LOOKUP server <MEDIA><ABORT>",
         {{"MEDIA", ""}},
         ""},
        {"do lookup",
         [](NetGateway* n) { return n->do_lookup(); },
         "ONLINE server <UPDATE><TRACKDB>",
         {{"TOTAL", "10"}, {"FAILED", "0"}, {"LEFT", "10"}},
         "10 0 10"},
        {"lookup service",
         [](NetGateway* n) { return n->do_lookup_service(25, 3); },
         "LOOKUP server <MEDIA><ID>25<FULL>",
         {{"LOOKUP", ""}, {"ID", "4"}, {"ONLINE", ""}, {"ID", "9"}, {"NEW", ""}},
         "4 0 9 1"},
        {"poll queue",
         [](NetGateway* n) { return n->poll_status_lookup(); },
         "STATUS server <LOOKUP>",
         {{"LOOKUP", "DONE"}},
         "LookupQueueState state LQ_done num_text -1 num_coverart -1"},
        {"poll online id",
         [](NetGateway* n) { return n->poll_status_online_id("9"); },
         "STATUS server <ONLINE><ID>9",
         {{"ONLINE", ""}, {"ID", "9"}, {"STATUS", "YES"}},
         "2 session_id 9 TRY NUM -1 TOTAL -1 STATUS  INFO "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cb_.calls.clear();
        // Packets from earlier rows stay captured, so the new one sits at the current count.
        const size_t i = transport_.numSent();
        const int id = row.send(net());
        EXPECT_EQ(sent(i), row.request);
        answer(i, row.reply);
        ASSERT_EQ(cb_.calls.size(), 1u);
        const std::string call = cb_.calls[0];
        // Strips the op name up to the first space. For go online, "1 " is the true flag followed
        // by an empty type; for the lookup service, "4 0 9 1" is lookup 4, not new, and online 9,
        // new because NEW follows the online ID.
        EXPECT_EQ(call.substr(call.find(' ') + 1), std::to_string(id) + " <OK> " + row.rest);
    }
}

}  // namespace
