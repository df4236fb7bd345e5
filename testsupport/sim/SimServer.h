// A simulated Orvo server for tests, benchmarks and the demo: one music library served on both ports
// of one address, remote control and player messages, each port on its own thread taking its
// connections one after another. The embedding code starts it, reads its transcript and library
// while it runs, changes its fault plan, and stops it.
// Thread-safe (provides internal synchronization); start and stop belong to the owning thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FaultPlan.h"
#include "SimLibrary.h"
#include "SimOptions.h"
#include "Transcript.h"

namespace orvosim {

class SimCore;
class SimPingResponder;
class StopSignal;

class SimServer {
  public:
    SimServer(SimOptions options, SimLibrary library, FaultPlan faults = FaultPlan());
    // Stops the server when it still runs.
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Opens the listening sockets (those the options ask for) and starts the port threads, and the
    // ping responder when asked; when it returns true, connections are accepted (and pings answered).
    // False with *error set when a port cannot be opened; nothing is left running then.
    bool start(std::string* error);
    // Wakes every wait, closes every connection and joins the threads. Safe to repeat.
    void stop();
    bool running() const { return !threads_.empty(); }

    const SimOptions& options() const { return options_; }
    // What the server was asked so far, in arrival order.
    std::vector<TranscriptEntry> transcript() const;
    void clearTranscript();
    // A copy of the library as it is now.
    SimLibrary library() const;
    // Calls look with the library as it is now, without copying it; look must not call the server.
    void inspect(const std::function<void(const SimLibrary&)>& look) const;
    // Replaces the fault plan; its counters start afresh, and a plan with standbyPolls puts the server
    // into standby.
    void setFaultPlan(const FaultPlan& faults);

  private:
    void serve(int listenFd, Channel channel);
    bool openPings(std::string* error);
    const SimOptions options_;          // fixed at construction
    std::unique_ptr<SimCore> core_;     // state shared with the port threads
    std::unique_ptr<StopSignal> stop_;  // raised by stop()
    std::vector<int> listeners_;        // listening descriptors
    std::vector<std::thread> threads_;  // one per listening port

    // The ping responder when the options ask for one; its thread is the last in threads_.
    std::unique_ptr<SimPingResponder> pings_;
};

}  // namespace orvosim
