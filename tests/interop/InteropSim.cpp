/*
 * Starts simulated servers for the interop tests by passing their address range to the shared
 * simulator fixture, and turns dotted IPv4 text into a number.
 */
#include "InteropSim.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "SimFixture.h"

namespace interop {

std::unique_ptr<orvosim::SimServer> startSim(orvosim::SimLibrary lib, orvosim::FaultPlan faults,
                                             orvosim::SimOptions options, int range) {
    return simfixture::startSim(range, std::move(lib), std::move(faults), std::move(options));
}

uint32_t hostOrder(const std::string& dotted) {
    in_addr a{};
    EXPECT_EQ(1, inet_pton(AF_INET, dotted.c_str(), &a)) << dotted;
    return ntohl(a.s_addr);
}

}  // namespace interop
