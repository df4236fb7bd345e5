#include "SimPingResponder.h"

#include <gtest/gtest.h>

#include "../orvoComs/LoopbackDiscovery.h"
#include "../orvoComs/RawDatagram.h"
#include "PmWire.h"
#include "SimTestClient.h"

namespace {

using namespace orvosim;
using namespace simtest;

// A server in 127.0.8.x answering pings as "sim-host".
std::unique_ptr<SimServer> startAnswering() {
    SimOptions options;
    options.answerPings = true;
    options.hostName = "sim-host";
    return startSim(smallLibrary(), FaultPlan(), options, "127.0.8.");
}

std::string ping() {
    return std::string{'\x07', '\x02', '\0', '\x11'};
}

// The answers that arrive from `server` within ms milliseconds (others' are skipped).
std::vector<std::string> answersFrom(const RawDatagram& client, const SimServer& server, int ms) {
    std::vector<std::string> answers;
    while (auto d = client.receive(ms)) {
        if (dotted(d->from) == server.options().address) answers.push_back(d->bytes);
    }
    return answers;
}

TEST(SimPingResponder, AnswersAPingFromTheServersAddressWithItsName) {
    LoopbackDiscovery discovery;
    ASSERT_TRUE(discovery.held());
    auto server = startAnswering();
    ASSERT_TRUE(server);
    RawDatagram client("127.0.0.1", 0);
    client.sendTo(ping(), endpoint(pm::kDiscoveryGroup, pm::kDiscoveryPort));
    const std::vector<std::string> answers = answersFrom(client, *server, 500);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].substr(1), PmWriter(0, 2, pm::kPingResponse).str("sim-host").bytes().substr(1));
    const auto transcript = server->transcript();
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_EQ(transcript[0].text(),
              "PM PingRequest from=127.0.0.1:" + std::to_string(ntohs(client.local().sin_port)));
}

TEST(SimPingResponder, IgnoresMalformedDatagramsAndKeepsAnswering) {
    LoopbackDiscovery discovery;
    ASSERT_TRUE(discovery.held());
    auto server = startAnswering();
    ASSERT_TRUE(server);
    RawDatagram client("127.0.0.1", 0);
    const sockaddr_in group = endpoint(pm::kDiscoveryGroup, pm::kDiscoveryPort);
    for (const std::string& datagram :
         {std::string(), std::string("\x11"), std::string(3, '\x11'), ping() + "x",
          std::string{'\0', '\x02', '\0', '\x12'}, std::string(65000, '\x11')})
        client.sendTo(datagram, group);
    EXPECT_TRUE(answersFrom(client, *server, 300).empty());
    client.sendTo(ping(), group);
    EXPECT_EQ(answersFrom(client, *server, 500).size(), 1u);
}

TEST(SimPingResponder, StopsPromptlyAndAnswersNoMore) {
    LoopbackDiscovery discovery;
    ASSERT_TRUE(discovery.held());
    auto server = startAnswering();
    ASSERT_TRUE(server);
    server->stop();
    EXPECT_FALSE(server->running());
    RawDatagram client("127.0.0.1", 0);
    client.sendTo(ping(), endpoint(pm::kDiscoveryGroup, pm::kDiscoveryPort));
    EXPECT_TRUE(answersFrom(client, *server, 300).empty());
}

}  // namespace
