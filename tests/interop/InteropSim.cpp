#include "InteropSim.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <functional>

namespace interop {

std::unique_ptr<orvosim::SimServer> startSim(orvosim::SimLibrary lib, orvosim::FaultPlan faults,
                                             orvosim::SimOptions options) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    size_t start = std::hash<std::string>()(std::string(info->test_suite_name()) + "." + info->name()) % 254;
    std::string error;
    for (size_t i = 0; i < 254; ++i) {
        options.address = "127.0.5." + std::to_string((start + i) % 254 + 1);
        auto server = std::make_unique<orvosim::SimServer>(options, lib, faults);
        if (server->start(&error)) return server;
    }
    ADD_FAILURE() << "no free loopback address: " << error;
    return nullptr;
}

uint32_t hostOrder(const std::string& dotted) {
    in_addr a{};
    EXPECT_EQ(1, inet_pton(AF_INET, dotted.c_str(), &a)) << dotted;
    return ntohl(a.s_addr);
}

}  // namespace interop
