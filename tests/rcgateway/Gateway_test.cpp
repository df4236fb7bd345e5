/*
 * Drives Gateway through the in-memory transport: the WHO, STATUS DRIVES and VERSION start-up
 * exchange with its zone and drive accessors, the drive cap, failed and out-of-order replies,
 * power-mode commands, ping, destruction with commands pending, and the singleton. The fixture
 * owns a recording listener, a FakeTransport and the gateway; attach() connects the transport to
 * the gateway's command dispatcher, and answerLast() replies to the last sent packet. The members
 * are declared listener, transport, gateway, so the gateway is destroyed before the objects it
 * points at.
 */
#include "Gateway.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CmdGateway.h"
#include "ConfigGateway.h"
#include "FakeTransport.h"
#include "Packet.h"
#include "PlayoutGateway.h"
#include "RcCmdSimpleCB.h"
#include "RcText.h"
#include "RecordGateway.h"

namespace {

class GatewayTest : public ::testing::Test {
  protected:
    GatewayTest() : gateway_(new Gateway(kTestGatewayName, &listener_)) {}
    ~GatewayTest() override {
        // The connection is cleared before gateway_ is destroyed; gateway_ may be null when a test
        // has already reset it.
        if (gateway_) gateway_->getCmdGateway()->clearConnection();
    }

    // The commands sent so far, as "WORD TAG1".
    std::vector<std::string> sentWords() const {
        std::vector<std::string> words;
        for (size_t i = 0; i < transport_.numSent(); ++i) {
            auto p = transport_.sentPacket(i);
            // "?" stands for a sent packet that does not decode; tag index 1 is the first
            // parameter, as the SYSTEM POWER checks below show.
            words.push_back(p ? p->GetCmd() + " " + p->GetParamTag(1) : "?");
        }
        return words;
    }
    void attach() { gateway_->getCmdGateway()->setConnection(&transport_); }
    // Answers the last packet sent with an OK carrying params and delivers it.
    void answerLast(const std::vector<TestParam>& params, const std::string& kind = "OK") {
        auto p = transport_.lastSent();
        ASSERT_TRUE(p);
        // The reply carries the sent packet's sequence character, which ties it to the pending
        // command; deliverAll also delivers anything queued while it is handled.
        transport_.inject(ackText(p->GetOutSeqChar(), kind, params));
        transport_.deliverAll();
    }

    RecordingGatewayCB listener_;
    FakeTransport transport_;
    std::unique_ptr<Gateway> gateway_;
};

TEST_F(GatewayTest, StartupWithZonesAndDrives) {
    TestServer server;
    server.zones = {"Lounge", "Kitchen"};
    server.drives = 2;
    // "1.3" comes back from toString as "01.03", so the version is held as a value rather than as
    // the reply text.
    server.version = "1.3";
    ASSERT_TRUE(runStartup(*gateway_, transport_, listener_, server));
    EXPECT_EQ((std::vector<std::string>{"WHO DESTINATION", "STATUS DRIVES", "VERSION SUPPORT"}), sentWords());
    EXPECT_TRUE(listener_.haveServer);
    EXPECT_EQ(2, listener_.numZones);
    EXPECT_EQ(2, listener_.numDrives);
    EXPECT_EQ("01.03", toString(gateway_->serverVersion()));
    EXPECT_EQ(Gateway::GWINIT_READY, gateway_->initState());
    // Zones are indexed from 0; an index out of range gives an empty name or null.
    EXPECT_EQ("Lounge", gateway_->getPOZName(0));
    EXPECT_EQ("Kitchen", gateway_->getPOZ(1)->GetDest());
    EXPECT_EQ(1, gateway_->getPOZ(1)->index());
    EXPECT_EQ("", gateway_->getPOZName(2));
    EXPECT_EQ(nullptr, gateway_->getPOZ(-1));
    // Record gateways are numbered by drive from 1, so with two drives 0 and 3 are null; drive 1
    // is current until setCurrentRG(2) succeeds, and the failed setCurrentRG(3) leaves 2.
    EXPECT_EQ(2, gateway_->getRG(2)->drive());
    EXPECT_EQ(nullptr, gateway_->getRG(0));
    EXPECT_EQ(nullptr, gateway_->getRG(3));
    EXPECT_EQ(gateway_->getRG(1), gateway_->currentRG());
    EXPECT_TRUE(gateway_->setCurrentRG(2));
    EXPECT_FALSE(gateway_->setCurrentRG(3));
    EXPECT_EQ(2, gateway_->currentRGNum());
    EXPECT_TRUE(gateway_->setCurrentPOZ(1));
    EXPECT_FALSE(gateway_->setCurrentPOZ(2));
    EXPECT_EQ(1, gateway_->currentPOZ());
    ASSERT_NE(nullptr, gateway_->getNetGateway());
    ASSERT_NE(nullptr, gateway_->getBrowseGateway());
    // No command stays registered once start-up has settled.
    EXPECT_EQ(0, gateway_->getCmdGateway()->numRegistered());
}

// A server's drive count makes one record gateway per drive, at most 255 of them.
TEST_F(GatewayTest, DriveCountIsCappedAt255) {
    const struct {
        int drives;
        int made;
        bool warned;
    } rows[] = {{255, 255, false}, {256, 255, true}, {100000000, 255, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.drives);
        // A new gateway per row keeps drive counts from carrying over; the transport and listener
        // are reused.
        gateway_.reset(new Gateway(kTestGatewayName, &listener_));
        TestServer server;
        server.drives = row.drives;
        LogCapture log;
        ASSERT_TRUE(runStartup(*gateway_, transport_, listener_, server));
        EXPECT_EQ(row.made, listener_.numDrives);
        EXPECT_EQ(row.made, gateway_->numRG());
        EXPECT_EQ(row.made, gateway_->getRG(row.made)->drive());
        EXPECT_EQ(row.warned, log.contains("Gateway::ACK_STATUS_DRIVES - drive count " +
                                           std::to_string(row.drives) + " capped at 255"))
            << log.text();
    }
}

TEST_F(GatewayTest, StartupWithoutDrivesOrBrowseGoesStraightToVersion) {
    TestServer server;
    server.drives = 3;
    // Flags are zones on, drives off, browse off: STATUS DRIVES is skipped though the server has 3
    // drives, and no browse gateway is made; zones are 0 only because this server lists none.
    ASSERT_TRUE(runStartup(*gateway_, transport_, listener_, server, true, false, false));
    EXPECT_EQ((std::vector<std::string>{"WHO DESTINATION", "VERSION SUPPORT"}), sentWords());
    EXPECT_EQ(0, listener_.numDrives);
    EXPECT_EQ(0, listener_.numZones);
    EXPECT_EQ(nullptr, gateway_->currentRG());
    EXPECT_EQ(nullptr, gateway_->getBrowseGateway());
    EXPECT_EQ("01.04", toString(gateway_->serverVersion()));
}

TEST_F(GatewayTest, StartupWithoutServerDestinationStillCompletes) {
    TestServer server;
    server.haveServer = false;
    server.zones = {"Lounge"};
    LogCapture log;
    // A WHO reply without "server" logs a warning, yet the exchange still reaches GCB_ready with
    // haveServer false.
    ASSERT_TRUE(runStartup(*gateway_, transport_, listener_, server));
    EXPECT_FALSE(listener_.haveServer);
    EXPECT_EQ(1, listener_.numZones);
    EXPECT_TRUE(log.contains("Gateway::ACK_WHO - no server destination !"));
}

TEST_F(GatewayTest, ErrorRepliesDoNotStopTheExchange) {
    attach();
    // WHO and STATUS DRIVES are failed with ERROR and VERSION with WARNING; each failure still
    // moves on to the next request, ending in one ready call with no server, zones, drives or
    // version.
    ASSERT_TRUE(gateway_->GetDests(true, true, false));
    answerLast({{"MESSAGE", "10 busy"}}, "ERROR");
    answerLast({{"MESSAGE", "10 busy"}}, "ERROR");
    answerLast({{"MESSAGE", "10 busy"}}, "WARNING");
    EXPECT_EQ(1, listener_.readyCalls);
    EXPECT_FALSE(listener_.haveServer);
    EXPECT_EQ(0, listener_.numZones);
    EXPECT_EQ(0, listener_.numDrives);
    EXPECT_EQ(0u, gateway_->serverVersion().value());
}

TEST_F(GatewayTest, WronglyShapedDrivesReplyStopsTheExchange) {
    attach();
    gateway_->GetDests(true, true, false);
    answerLast({{"DESTINATION", "server"}});
    // A reply tagged DRIVE instead of the CD count a server sends stops the exchange: the state
    // stays GWINIT_SENTCD, VERSION is never sent and GCB_ready is not called.
    answerLast({{"DRIVE", "2"}});
    EXPECT_EQ(Gateway::GWINIT_SENTCD, gateway_->initState());
    EXPECT_EQ(0, listener_.readyCalls);
    EXPECT_EQ(2u, transport_.numSent());
}

TEST_F(GatewayTest, GetDestsRepeatsWhoUntilAnswered) {
    attach();
    // A second GetDests before any reply sends WHO again; once WHO is answered, a further call is
    // refused and logged.
    EXPECT_TRUE(gateway_->GetDests(false, false, false));
    EXPECT_TRUE(gateway_->GetDests(true, false, false));
    EXPECT_EQ((std::vector<std::string>{"WHO DESTINATION", "WHO DESTINATION"}), sentWords());
    answerLast({{"DESTINATION", "server"}, {"DESTINATION", "Lounge"}});
    EXPECT_EQ(1, gateway_->numPOZ());  // the flags of the second call
    LogCapture log;
    EXPECT_FALSE(gateway_->GetDests(true, true, true));
    EXPECT_TRUE(log.contains("Gateway :: GetDests repeated call"));
}

TEST_F(GatewayTest, LateReplyInTheWrongStateIsIgnored) {
    attach();
    gateway_->GetDests(true, false, false);
    gateway_->GetDests(true, false, false);
    // The first WHO's packet is kept so its sequence character can be answered after the second
    // WHO's reply has moved the state on.
    auto first = transport_.sentPacket(0);
    answerLast({{"DESTINATION", "server"}, {"DESTINATION", "Lounge"}});
    LogCapture log;
    transport_.inject(
        ackText(first->GetOutSeqChar(), "OK", {{"DESTINATION", "server"}, {"DESTINATION", "X"}}));
    transport_.deliverAll();
    EXPECT_TRUE(log.contains("Gateway::ACK_WHO state != GWINIT_SENTWHO"));
    EXPECT_EQ(1, gateway_->numPOZ());
}

TEST_F(GatewayTest, PowerUpdatesMapModeWords) {
    struct Row {
        int position;
        int mode;
    };
    // Position in the update to stored mode: 0 to 1, 1 to 2, 2 to 6, 3 to 7, 4 to 8, 5 to 4, and
    // both 6 and -1 fall back to 3; each accepted update also reaches GCB_power_mode. Command 14
    // is handled, 12 gives false.
    const Row rows[] = {{0, 1}, {1, 2}, {2, 6}, {3, 7}, {4, 8}, {5, 4}, {6, 3}, {-1, 3}};
    Packet pkt;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        EXPECT_TRUE(gateway_->HandlePowerUpdate(pkt, 14, row.position, 0, 0, 0, 0, 0));
        EXPECT_EQ(row.mode, gateway_->getPowerMode());
        EXPECT_EQ(row.mode, listener_.powerModes.back());
    }
    EXPECT_FALSE(gateway_->HandlePowerUpdate(pkt, 12, 0, 0, 0, 0, 0, 0));
}

TEST_F(GatewayTest, SetPowerModeSendsTheModeName) {
    attach();
    // Mode 2 is sent as STANDBY, the word a poll maps back to 2; an unknown mode such as 9 sends
    // MODE with an empty value.
    int id = gateway_->SetPowerMode(2);
    auto p = transport_.lastSent();
    EXPECT_EQ("SYSTEM", p->GetCmd());
    EXPECT_EQ("POWER", p->GetParamTag(1));
    EXPECT_EQ("STANDBY", p->GetParamValue(2));
    answerLast({});
    answerLast({});  // nothing pending under that character any more
    ASSERT_EQ(1u, listener_.setPowerModes.size());
    EXPECT_EQ(id, listener_.setPowerModes[0].cmdId);
    gateway_->SetPowerMode(9);
    EXPECT_EQ("MODE", transport_.lastSent()->GetParamTag(2));
    EXPECT_EQ("", transport_.lastSent()->GetParamValue(2));
    EXPECT_EQ(3, gateway_->getPowerMode());  // setting does not change the stored mode
}

TEST_F(GatewayTest, PollPowerModeReadsTheReply) {
    attach();
    struct Row {
        const char* name;
        std::vector<TestParam> reply;
        int calls;
        int mode;
    };
    // RUN, STANDBY and DROWSY read as 1, 2 and 3; a reply without the leading POWER tag calls
    // nothing, so the stored mode stays at the 3 the drowsy row left.
    const Row rows[] = {
        {"run", {{"POWER", ""}, {"MODE", "RUN"}}, 1, 1},
        {"standby", {{"POWER", ""}, {"MODE", "STANDBY"}}, 1, 2},
        {"drowsy", {{"POWER", ""}, {"MODE", "DROWSY"}}, 1, 3},
        {"malformed", {{"MODE", "RUN"}}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        listener_.getPowerModes.clear();
        int id = gateway_->PollPowerMode();
        answerLast(row.reply);
        ASSERT_EQ(static_cast<size_t>(row.calls), listener_.getPowerModes.size());
        if (row.calls) {
            EXPECT_EQ(id, listener_.getPowerModes[0].cmdId);
            EXPECT_EQ(row.mode, listener_.getPowerModes[0].mode);
        }
    }
    EXPECT_EQ(3, gateway_->getPowerMode());
}

TEST_F(GatewayTest, PowerUpdatesSubscriptionPollsAndStoresTheMode) {
    attach();
    // Subscribing sends two packets, the STATUS UPDATE subscription and a power-mode poll; the
    // acknowledgement carries the subscription's id, while the poll's reply sets the stored mode
    // and calls GCB_power_mode.
    int id = gateway_->GetPowerUpdates(true);
    ASSERT_EQ(2u, transport_.numSent());
    auto sub = transport_.sentPacket(0);
    EXPECT_EQ("STATUS", sub->GetCmd());
    EXPECT_EQ("UPDATE", sub->GetParamTag(1));
    EXPECT_EQ("ON", sub->GetParamValue(3));
    auto poll = transport_.sentPacket(1);
    transport_.inject(ackText(sub->GetOutSeqChar(), "OK"));
    transport_.inject(ackText(poll->GetOutSeqChar(), "OK", {{"POWER", ""}, {"MODE", "STANDBY"}}));
    transport_.deliverAll();
    ASSERT_EQ(1u, listener_.powerUpdates.size());
    EXPECT_EQ(id, listener_.powerUpdates[0].cmdId);
    EXPECT_EQ(2, gateway_->getPowerMode());
    EXPECT_EQ((std::vector<int>{2}), listener_.powerModes);

    // A failed poll stores nothing.
    gateway_->GetPowerUpdates(true);
    // answerLast fails the poll, the later of the two packets; the subscription stays unanswered.
    answerLast({{"MESSAGE", "01 no"}}, "ERROR");
    EXPECT_EQ(1u, listener_.powerModes.size());
    gateway_->GetPowerUpdates(false);
    EXPECT_EQ("OFF", transport_.lastSent()->GetParamValue(3));
}

TEST_F(GatewayTest, PingCompletes) {
    attach();
    // PING carries no parameters and completes on a reply holding <PING>, with result <OK>.
    int id = gateway_->ping();
    auto p = transport_.lastSent();
    EXPECT_EQ("PING", p->GetCmd());
    EXPECT_EQ(0, p->NumParams());
    answerLast({{"PING", ""}});
    ASSERT_EQ(1u, listener_.pings.size());
    EXPECT_EQ(id, listener_.pings[0].cmdId);
    EXPECT_EQ("<OK>", listener_.pings[0].result.toString());
}

TEST_F(GatewayTest, SockReadableWithoutAConnection) {
    LogCapture log;
    // With no connection attached, sockReadable returns -1 and logs; once attached, it delivers
    // the queued reply and returns a positive length.
    EXPECT_EQ(-1, gateway_->sockReadable());
    EXPECT_TRUE(log.contains("Gateway::sockReadable - no rcconnection !"));
    attach();
    transport_.inject(ackText('Z', "OK"));
    EXPECT_GT(gateway_->sockReadable(), 0);
}

TEST_F(GatewayTest, DestroyedWithCommandsPendingReleasesThemFirst) {
    TestServer server;
    server.zones = {"Lounge"};
    server.drives = 1;
    ASSERT_TRUE(runStartup(*gateway_, transport_, listener_, server));
    // Without a responder nothing is answered, so every command stays pending: ping gives 1, power
    // updates 2 (subscription and poll), and the five config requests 5, making 8.
    transport_.setResponder(nullptr);
    gateway_->ping();
    gateway_->GetPowerUpdates(true);
    ConfigGateway* config = gateway_->getConfigGateway();
    config->ReadItem(2, 0, "Information", "SerialNumber");
    config->listHeading(1, 0, "Audio");
    config->readList(2, 0, "Network", "Interfaces");
    config->setItem(2, 0, "Information", "Name", "x");
    config->getCats(2, 0);
    EXPECT_EQ(8, gateway_->getCmdGateway()->numRegistered());
    gateway_->getCmdGateway()->clearConnection();
    gateway_.reset();  // the sanitizers report any command or composite left behind
}

TEST(GatewayInstance, CreateAndDestroy) {
    // No instance exists at first, so destroy returns false; a second create succeeds and replaces
    // the first, as the name "two" shows.
    EXPECT_FALSE(Gateway::destroyInstance());
    EXPECT_TRUE(Gateway::createInstance("one", nullptr));
    EXPECT_TRUE(Gateway::createInstance("two", nullptr));
    EXPECT_EQ("two", Gateway::instance()->getName());
    EXPECT_TRUE(Gateway::destroyInstance());
    EXPECT_EQ(nullptr, Gateway::instance());
}

// A gateway over the fixture completes its start-up and reads the two items the application needs.
TEST(GatewayStartup, ReadsVersionAndSerialNumber) {
    RecordingGatewayCB listener;
    RecordingConfigGWCB config;
    FakeTransport transport;
    // A gateway is built anew inside the loop for each server version while the transport and
    // listeners are shared; the responder runStartup installs stays in place and answers both
    // ReadItem requests from server.items.
    for (const char* version : {"01.03", "01.04"}) {
        SCOPED_TRACE(version);
        config.calls.clear();
        Gateway gw(kTestGatewayName, &listener);
        gw.getConfigGateway()->listener = &config;
        TestServer server;
        server.version = version;
        server.zones = {"Zone 1"};
        server.items[{"Information", "OrvoSoftwareVersion"}] = "1.2.4.0";
        server.items[{"Information", "SerialNumber"}] = "OS-1234";
        ASSERT_TRUE(runStartup(gw, transport, listener, server, true, false, true));
        EXPECT_EQ(version, toString(gw.serverVersion()));
        int idVersion = gw.getConfigGateway()->ReadItem(2, 0, "Information", "OrvoSoftwareVersion");
        int idSerial = gw.getConfigGateway()->ReadItem(2, 0, "Information", "SerialNumber");
        // Both replies arrive in request order, each matched to its id; destType 2 comes back as
        // sent.
        transport.deliverAll();
        ASSERT_EQ(2u, config.calls.size());
        EXPECT_EQ(idVersion, config.calls[0].cmdId);
        EXPECT_EQ("1.2.4.0", config.calls[0].value);
        EXPECT_EQ("OrvoSoftwareVersion", config.calls[0].item);
        EXPECT_EQ(idSerial, config.calls[1].cmdId);
        EXPECT_EQ("OS-1234", config.calls[1].value);
        EXPECT_EQ(2, config.calls[1].destType);
        EXPECT_EQ(0, config.calls[1].result.code);
        // Detaches before gw leaves scope, because the transport outlives each iteration's
        // gateway.
        gw.getCmdGateway()->clearConnection();
    }
}

}  // namespace
