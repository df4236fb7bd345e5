// Fixtures for running the client libraries against a simulated server: a server starter that finds
// a free loopback address of its own in 127.0.5.1-254 (so test programs can run in parallel), the
// address helpers, and the waits every test bounds its peer with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "FaultPlan.h"
#include "SimLibrary.h"
#include "SimOptions.h"
#include "SimServer.h"

namespace interop {

constexpr int kWaitMs = 5000;      // bound of every wait on the server
constexpr int kLoopbackRange = 5;  // this program's servers listen on 127.0.5.x

// Starts a server with the given library, faults and options on a free address 127.0.<range>.N
// (this program's range unless told otherwise), or fails the test.
std::unique_ptr<orvosim::SimServer> startSim(orvosim::SimLibrary lib,
                                             orvosim::FaultPlan faults = orvosim::FaultPlan(),
                                             orvosim::SimOptions options = orvosim::SimOptions(),
                                             int range = kLoopbackRange);

// A dotted IPv4 address in host byte order.
uint32_t hostOrder(const std::string& dotted);

}  // namespace interop
