/*
 * Checks the ping answering of a sim server started with answerPings on: a ping sent from a
 * loopback client to the discovery group draws exactly one answer from the server's own address,
 * carrying its host name, and the server records the request in its transcript. Malformed
 * datagrams get no answer and do not stop later pings from being answered. After stop, pings go
 * unanswered.
 */
#include "SimPingResponder.h"

#include <gtest/gtest.h>

#include "LoopbackDiscovery.h"
#include "PmWire.h"
#include "RawDatagram.h"
#include "SimFixture.h"
#include "SimTestClient.h"

namespace {

using namespace orvosim;
using namespace simtest;

// A server in 127.0.8.x answering pings as "sim-host".
std::unique_ptr<SimServer> startAnswering() {
    SimOptions options;
    options.answerPings = true;
    options.hostName = "sim-host";
    // The 8 selects the 127.0.8.x range named above, which keeps this server apart from the
    // 127.0.2.x range that simtest::startSim passes.
    return simfixture::startSim(8, smallLibrary(), FaultPlan(), options);
}

std::string ping() {
    return std::string{'\x07', '\x02', '\0', '\x11'};
}

// The answers that arrive from `server` within ms milliseconds (others' are skipped).
std::vector<std::string> answersFrom(const RawDatagram& client, const SimServer& server, int ms) {
    std::vector<std::string> answers;
    // Collects until receive comes back empty. Datagrams from any other address, such as another
    // server answering the same group, are dropped.
    while (auto d = client.receive(ms)) {
        if (dotted(d->from) == server.options().address) answers.push_back(d->bytes);
    }
    return answers;
}

// A server answering pings, and a client on the loopback interface.
class SimPingResponderTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(discovery_.held());
        server_ = startAnswering();
        ASSERT_TRUE(server_);
    }
    LoopbackDiscovery discovery_;  // first: held before the server answers
    std::unique_ptr<SimServer> server_;
    // Port 0 lets the system pick the client's port, so the first test reads it back through
    // local() to build the expected transcript text.
    RawDatagram client_{"127.0.0.1", 0};
    const sockaddr_in group_ = endpoint(pm::kDiscoveryGroup, pm::kDiscoveryPort);
};

TEST_F(SimPingResponderTest, AnswersAPingFromTheServersAddressWithItsName) {
    client_.sendTo(ping(), group_);
    const std::vector<std::string> answers = answersFrom(client_, *server_, 500);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].substr(1), PmWriter(0, 2, pm::kPingResponse).str("sim-host").bytes().substr(1));
    const auto transcript = server_->transcript();
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_EQ(transcript[0].text(),
              "PM PingRequest from=127.0.0.1:" + std::to_string(ntohs(client_.local().sin_port)));
}

TEST_F(SimPingResponderTest, IgnoresMalformedDatagramsAndKeepsAnswering) {
    // Empty, one-byte, three-byte, a ping with a trailing byte, a different four-byte datagram and
    // a 65000-byte one are each sent to the group.
    for (const std::string& datagram :
         {std::string(), std::string("\x11"), std::string(3, '\x11'), ping() + "x",
          std::string{'\0', '\x02', '\0', '\x12'}, std::string(65000, '\x11')})
        client_.sendTo(datagram, group_);
    EXPECT_TRUE(answersFrom(client_, *server_, 300).empty());
    client_.sendTo(ping(), group_);
    // A well-formed ping sent after all of them must still be answered once.
    EXPECT_EQ(answersFrom(client_, *server_, 500).size(), 1u);
}

TEST_F(SimPingResponderTest, StopsPromptlyAndAnswersNoMore) {
    server_->stop();
    EXPECT_FALSE(server_->running());
    client_.sendTo(ping(), group_);
    EXPECT_TRUE(answersFrom(client_, *server_, 300).empty());
}

}  // namespace
