/*
 * Tests ConfigGateway against a FakeTransport. The fixture runs the gateway's startup against a
 * fake server with the zones Lounge, Kitchen and Lounge, then removes the responder and clears the
 * sent log, so each test sees only its own requests and answers them by hand through answerLast.
 * Results reach a RecordingConfigGWCB whose recorded calls the tests inspect. The tests cover
 * destination naming, single reads, categories, setting items, update subscriptions, the paged
 * LIST HEADING and READ LIST exchanges and unsolicited updates, including replies that are
 * malformed, short or failing.
 */
#include "ConfigGateway.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CmdGateway.h"
#include "FakeTransport.h"
#include "Gateway.h"
#include "Packet.h"

namespace {

class ConfigGatewayTest : public ::testing::Test {
  protected:
    // The zone list repeats Lounge, and DestinationNames uses this to show which of the two
    // indexes destFromName returns.
    ConfigGatewayTest() : gateway_(kTestGatewayName, &gwListener_) {
        TestServer server;
        server.zones = {"Lounge", "Kitchen", "Lounge"};
        EXPECT_TRUE(runStartup(gateway_, transport_, gwListener_, server));
        // With no responder, later requests get no automatic answer; clearSent makes last() and
        // numSent() count only the test's own packets.
        transport_.setResponder(nullptr);
        transport_.clearSent();
        config()->listener = &listener_;
    }
    // Detaches the transport before the members are destroyed; gateway_, declared last, is
    // destroyed first and transport_ after it.
    ~ConfigGatewayTest() override { gateway_.getCmdGateway()->clearConnection(); }

    ConfigGateway* config() { return gateway_.getConfigGateway(); }
    std::unique_ptr<Packet> last() { return transport_.lastSent(); }
    // Replies to the most recent request using its out-sequence character, with kind "OK" or
    // "ERROR", and delivers at once so the listener has been called by the time this returns.
    void answerLast(const std::vector<TestParam>& params, const std::string& kind = "OK") {
        auto p = last();
        ASSERT_TRUE(p);
        transport_.inject(ackText(p->GetOutSeqChar(), kind, params));
        transport_.deliverAll();
    }
    // One heading page: LIST, FROM, FOR, then the rows and optionally EOF.
    static std::vector<TestParam> headingPage(int from, int count, const std::vector<std::string>& names,
                                              bool eof) {
        std::vector<TestParam> p = {{"CONFIG", ""},
                                    {"LIST", "Audio"},
                                    {"FROM", std::to_string(from)},
                                    {"FOR", std::to_string(count)}};
        // Rows are numbered from `from`: headingPage(4, 2, {"d","e"}, true) gives AT 4 HAS d and
        // AT 5 HAS e, each TYPE BOOL, followed by EOF.
        int at = from;
        for (const std::string& n : names) {
            p.push_back({"AT", std::to_string(at++)});
            p.push_back({"HAS", n});
            p.push_back({"TYPE", "BOOL"});
        }
        if (eof) p.push_back({"EOF", ""});
        return p;
    }

    // Declared before gateway_, so gwListener_ and transport_ are constructed before the Gateway
    // constructor receives &gwListener_ and startup uses transport_.
    RecordingGatewayCB gwListener_;
    RecordingConfigGWCB listener_;
    FakeTransport transport_;
    Gateway gateway_;
};

TEST_F(ConfigGatewayTest, DestinationNames) {
    // Type 2 names the server for any index, and type 1 indexes the startup zone list (0 is
    // Lounge); an out-of-range zone gives an empty name and an unknown type gives a fixed marker.
    EXPECT_EQ("server", config()->destName(2, 5));
    EXPECT_EQ("Lounge", config()->destName(1, 0));
    EXPECT_EQ("", config()->destName(1, 7));
    EXPECT_EQ("<illegal destination>", config()->destName(3, 0));
    EXPECT_EQ(GWDest(2, 0), config()->destFromName("server"));
    EXPECT_EQ(GWDest(1, 2), config()->destFromName("Lounge"));  // the later of two zones
    EXPECT_EQ(GWDest(1, 1), config()->destFromName("Kitchen"));
    // An unknown name maps to zone 0 rather than to a distinct failure value.
    EXPECT_EQ(GWDest(1, 0), config()->destFromName("Garage"));
}

TEST_F(ConfigGatewayTest, ReadItemRequestAndReply) {
    // Destination (1,1) is sent as the zone name Kitchen; param 1 is READ with the category as its
    // value, and param 2 holds the item.
    int id = config()->ReadItem(1, 1, "Audio", "Volume");
    auto p = last();
    EXPECT_EQ("CONFIG", p->GetCmd());
    EXPECT_EQ("Kitchen", p->GetDestId());
    EXPECT_EQ("READ", p->GetParamTag(1));
    EXPECT_EQ("Audio", p->GetParamValue(1));
    EXPECT_EQ("Volume", p->GetParamValue(2));
    LogCapture log;
    // The extra XTRA param is only logged; the read still completes with the HAS value.
    answerLast({{"CONFIG", ""}, {"READ", "Audio"}, {"ITEM", "Volume"}, {"HAS", "11"}, {"XTRA", "1"}});
    EXPECT_TRUE(log.contains("RcCmd_CFG_READ_ITEM::HandleAck_OK - unexpected Param XTRA"));
    ASSERT_EQ(1u, listener_.calls.size());
    const auto& c = listener_.calls[0];
    EXPECT_EQ(id, c.cmdId);
    EXPECT_EQ(1, c.destType);
    EXPECT_EQ(1, c.destIdx);
    EXPECT_EQ("11", c.value);
}

TEST_F(ConfigGatewayTest, ReadItemReplyWithoutConfigTagNeverCompletes) {
    config()->ReadItem(2, 0, "Information", "SerialNumber");
    // Without the leading CONFIG tag the reply produces no callback, yet the command is no longer
    // registered, so it can never complete.
    answerLast({{"READ", "Information"}});
    EXPECT_TRUE(listener_.calls.empty());
    EXPECT_EQ(0, gateway_.getCmdGateway()->numRegistered());
}

// A reply that names no value is no answer to the read: it fails the request, so that an empty
// serial number or version is never taken for the server's.
TEST_F(ConfigGatewayTest, ReadItemReplyWithoutAValueFails) {
    int id = config()->ReadItem(2, 0, "Information", "SerialNumber");
    answerLast({{"CONFIG", ""}, {"READ", "Information"}, {"ITEM", "SerialNumber"}});
    ASSERT_EQ(1u, listener_.calls.size());
    const auto& c = listener_.calls[0];
    EXPECT_EQ(id, c.cmdId);
    EXPECT_EQ(GWCmdResult::ERROR, c.result.code);
    EXPECT_NE(0, c.result.num);
    EXPECT_NE(c.result.message.find("CONFIG READ"), std::string::npos) << c.result.message;
    EXPECT_EQ(0, gateway_.getCmdGateway()->numRegistered());
}

TEST_F(ConfigGatewayTest, Categories) {
    int id = config()->getCats(2, 0);
    EXPECT_EQ("CATEGORIES", last()->GetParamTag(1));
    answerLast({{"CONFIG", ""}, {"CATEGORIES", ""}, {"CAT", "Information"}, {"CAT", "Network"}});
    ASSERT_EQ(1u, listener_.calls.size());
    EXPECT_EQ(id, listener_.calls[0].cmdId);
    EXPECT_EQ((std::vector<std::string>{"Information", "Network"}), listener_.calls[0].values);
    config()->getCats(2, 0);
    // A second categories reply without the CATEGORIES tag produces no further callback, so the
    // count stays at one.
    answerLast({{"CONFIG", ""}, {"CAT", "Information"}});
    EXPECT_EQ(1u, listener_.calls.size());
}

TEST_F(ConfigGatewayTest, SetItemRebootFlagAndFailureNames) {
    struct Row {
        const char* name;
        std::string kind;
        std::vector<TestParam> reply;
        bool reboot;
        const char* category;
        const char* warn;
    };
    // Only YES sets reboot, and an unknown value is logged and treated as no; on OK the callback
    // reports the category and item named in the reply (Net2, Addr), while on ERROR it reports the
    // ones requested.
    const Row rows[] = {
        {"reboot yes",
         "OK",
         {{"CONFIG", ""}, {"SET", "Net2"}, {"ITEM", "Addr"}, {"REBOOT", "YES"}},
         true,
         "Net2",
         nullptr},
        {"reboot no",
         "OK",
         {{"CONFIG", ""}, {"SET", "Net2"}, {"ITEM", "Addr"}, {"REBOOT", "NO"}},
         false,
         "Net2",
         nullptr},
        {"reboot maybe",
         "OK",
         {{"CONFIG", ""}, {"SET", "Net2"}, {"ITEM", "Addr"}, {"REBOOT", "MAYBE"}},
         false,
         "Net2",
         "RcCmd_CFG_SET_ITEM::HandleAck_OK - unexpected argument REBOOT MAYBE"},
        {"error", "ERROR", {{"MESSAGE", "07 read only"}}, false, "Network", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        listener_.calls.clear();
        int id = config()->setItem(2, 0, "Network", "Address", "10.0.0.1");
        auto p = last();
        EXPECT_EQ("SET", p->GetParamTag(1));
        // Param 3 carries the new value, after SET and the item.
        EXPECT_EQ("10.0.0.1", p->GetParamValue(3));
        LogCapture log;
        answerLast(row.reply, row.kind);
        ASSERT_EQ(1u, listener_.calls.size());
        const auto& c = listener_.calls[0];
        EXPECT_EQ(id, c.cmdId);
        EXPECT_EQ(row.reboot, c.reboot);
        EXPECT_EQ(row.category, c.category);
        EXPECT_EQ(row.kind == "OK" ? "Addr" : "Address", c.item);
        if (row.warn) {
            EXPECT_TRUE(log.contains(row.warn));
        }
    }
}

TEST_F(ConfigGatewayTest, ConfigUpdatesSubscription) {
    // Config updates are subscribed with a STATUS command on the zone rather than a CONFIG
    // command.
    int id = config()->setConfigUpdates(1, 0, true);
    auto p = last();
    EXPECT_EQ("STATUS", p->GetCmd());
    EXPECT_EQ("Lounge", p->GetDestId());
    EXPECT_EQ("ON", p->GetParamValue(2));
    answerLast({{"UPDATE", ""}});
    ASSERT_EQ(1u, listener_.calls.size());
    EXPECT_EQ("updates", listener_.calls[0].op);
    EXPECT_EQ(id, listener_.calls[0].cmdId);
    // The callback reports (1,2), not the requested (1,0): both zones are named Lounge, and (1,2)
    // is what destFromName gives for that name.
    EXPECT_EQ(GWDest(1, 2), GWDest(listener_.calls[0].destType, listener_.calls[0].destIdx));
}

TEST_F(ConfigGatewayTest, ListHeadingPagesUntilEof) {
    int id = config()->listHeading(2, 0, "Audio");
    auto first = last();
    EXPECT_EQ("LIST", first->GetParamTag(1));
    EXPECT_EQ(2, first->NumParams());  // FROM 1, no FOR
    EXPECT_EQ("FROM", first->GetParamTag(2));
    EXPECT_EQ("1", first->GetParamValue(2));
    // A full page (FOR 3 with three rows) and no EOF makes the gateway ask for the next page from
    // 1 + 3 = 4 without calling back yet.
    answerLast(headingPage(1, 3, {"a", "b", "c"}, false));
    auto second = last();
    EXPECT_EQ("FROM", second->GetParamTag(2));
    EXPECT_EQ("4", second->GetParamValue(2));
    EXPECT_TRUE(listener_.calls.empty());
    answerLast(headingPage(4, 2, {"d", "e"}, true));
    // EOF on the second page completes with all five headings from both pages and unregisters the
    // command.
    ASSERT_EQ(1u, listener_.calls.size());
    const auto& c = listener_.calls[0];
    EXPECT_EQ(id, c.cmdId);
    EXPECT_EQ("Audio", c.item);
    ASSERT_EQ(5u, c.headings.size());
    EXPECT_EQ("e", c.headings[4].first);
    EXPECT_EQ(CFG_BOOL, c.headings[4].second);
    EXPECT_EQ(0, gateway_.getCmdGateway()->numRegistered());
}

TEST_F(ConfigGatewayTest, ListHeadingShortPageNeverCompletes) {
    config()->listHeading(2, 0, "Audio");
    LogCapture log;
    // FOR 3 with only two rows is logged as a mismatch; no next page is requested and no callback
    // runs, so the command is left waiting.
    answerLast(headingPage(1, 3, {"a", "b"}, false));
    EXPECT_TRUE(log.contains("RcCmd_CFG_LIST_HEADING::HandleAck_OK - itemcount 2 != ffor 3"));
    EXPECT_TRUE(listener_.calls.empty());
    EXPECT_EQ(1u, transport_.numSent());
}

TEST_F(ConfigGatewayTest, EmptyPageWithoutEofEndsTheList) {
    config()->listHeading(2, 0, "Audio");
    answerLast(headingPage(1, 2, {"a", "b"}, false));
    // A page with FOR 0 and no rows ends the list as EOF would, completing with the two headings
    // already read.
    answerLast(headingPage(3, 0, {}, false));
    EXPECT_EQ(2u, transport_.numSent());  // the empty page is not asked for again
    ASSERT_EQ(1u, listener_.calls.size());
    EXPECT_EQ(2u, listener_.calls[0].headings.size());
}

TEST_F(ConfigGatewayTest, ReadListReportsWhatItHadBeforeAFailingPage) {
    int id = config()->readList(1, 1, "Network", "Interfaces");
    auto first = last();
    EXPECT_EQ("Kitchen", first->GetDestId());
    EXPECT_EQ("READ", first->GetParamTag(1));
    EXPECT_EQ("LIST", first->GetParamTag(2));
    EXPECT_EQ("FROM", first->GetParamTag(3));
    answerLast({{"CONFIG", ""},
                {"READ", "Network"},
                {"LIST", "Interfaces"},
                {"FROM", "1"},
                {"FOR", "2"},
                {"AT", "1"},
                {"HAS", "eth0"},
                {"AT", "2"},
                {"HAS", "eth1"}});
    // After two rows starting at 1, the next page asks FROM 3; the value is param 3 because READ
    // and LIST come first.
    EXPECT_EQ("3", last()->GetParamValue(3));
    // A failing page still calls back, with result code 2 and the values gathered from the pages
    // before it.
    answerLast({{"MESSAGE", "05 gone"}}, "ERROR");
    ASSERT_EQ(1u, listener_.calls.size());
    const auto& c = listener_.calls[0];
    EXPECT_EQ(id, c.cmdId);
    EXPECT_EQ(2, c.result.code);
    EXPECT_EQ((std::vector<std::string>{"eth0", "eth1"}), c.values);
    EXPECT_EQ(GWDest(1, 1), GWDest(c.destType, c.destIdx));
}

TEST_F(ConfigGatewayTest, ReadListEofOnFirstPage) {
    config()->readList(2, 0, "Network", "Interfaces");
    answerLast({{"CONFIG", ""},
                {"READ", "Network"},
                {"LIST", "Interfaces"},
                {"FROM", "1"},
                {"FOR", "1"},
                {"AT", "1"},
                {"HAS", "eth0"},
                {"EOF", ""}});
    ASSERT_EQ(1u, listener_.calls.size());
    EXPECT_EQ("Network", listener_.calls[0].category);
    EXPECT_EQ("Interfaces", listener_.calls[0].item);
    EXPECT_EQ((std::vector<std::string>{"eth0"}), listener_.calls[0].values);
}

TEST_F(ConfigGatewayTest, UpdatesReachTheListener) {
    Packet pkt;
    pkt.SetHeader("UPDATE", "Kitchen", kTestGatewayName);
    const char* cat = "Audio";
    const char* item = "Volume";
    const char* value = "3";
    // Update code 11 is not handled, so false is returned; with code 12, the last three arguments
    // are C strings passed as intptr_t for category, item and value.
    EXPECT_FALSE(config()->HandleUpdate(pkt, 11, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(config()->HandleUpdate(pkt, 12, 0, 0, 0, reinterpret_cast<intptr_t>(cat),
                                       reinterpret_cast<intptr_t>(item), reinterpret_cast<intptr_t>(value)));
    ASSERT_EQ(1u, listener_.calls.size());
    EXPECT_EQ(GWDest(1, 1), GWDest(listener_.calls[0].destType, listener_.calls[0].destIdx));
    EXPECT_EQ("3", listener_.calls[0].value);
    config()->listener = nullptr;
    // With the listener cleared, code 12 is still reported as handled, even with null string
    // arguments.
    EXPECT_TRUE(config()->HandleUpdate(pkt, 12, 0, 0, 0, 0, 0, 0));
}

}  // namespace
