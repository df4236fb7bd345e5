/*
 * Runs a simulated server. start() opens the wanted listening ports and the ping responder, then
 * gives each its own thread; stop() raises the shared stop signal and joins them. Each port thread
 * serves one connection at a time through a session over the shared SimCore. The remaining
 * accessors read or change that core's library, transcript and fault plan from the test's thread.
 */
#include "SimServer.h"

#include <unistd.h>

#include "PmSession.h"
#include "RcSession.h"
#include "SimCore.h"
#include "SimPingResponder.h"
#include "SimSocket.h"

namespace orvosim {

SimServer::SimServer(SimOptions options, SimLibrary library, FaultPlan faults)
    : options_(std::move(options)),
      core_(std::make_unique<SimCore>(options_, std::move(library), std::move(faults))) {}

SimServer::~SimServer() {
    stop();
}

bool SimServer::start(std::string* error) {
    // Starting a server that is already running changes nothing and succeeds.
    if (running()) return true;
    stop_ = std::make_unique<StopSignal>();
    if (stop_->fd() < 0) {
        *error = "cannot create the stop signal";
        return false;
    }
    struct Port {
        bool wanted;
        uint16_t port;
        Channel channel;
    };
    const Port ports[] = {{options_.listenRc, options_.rcPort, Channel::RemoteControl},
                          {options_.listenPm, options_.pmPort, Channel::PlayerMessages}};
    std::vector<std::pair<int, Channel>> opened;
    for (const Port& p : ports) {
        if (!p.wanted) continue;
        int fd = listenOn(options_.address, p.port, error);
        // Sockets opened for earlier ports are closed, so a failed start leaves nothing listening.
        if (fd < 0) {
            for (auto& o : opened) ::close(o.first);
            return false;
        }
        opened.emplace_back(fd, p.channel);
    }
    if (options_.answerPings && !openPings(error)) {
        for (auto& o : opened) ::close(o.first);
        return false;
    }
    // Threads start only once every socket is open, so a failed start has no thread to join.
    for (auto& o : opened) {
        listeners_.push_back(o.first);
        threads_.emplace_back(&SimServer::serve, this, o.first, o.second);
    }
    if (pings_) threads_.emplace_back([this] { pings_->serve(*stop_); });
    return true;
}

void SimServer::stop() {
    if (stop_) stop_->raise();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    // Closed only after the joins, so no serving thread is still waiting on them.
    for (int fd : listeners_) ::close(fd);
    listeners_.clear();
    // Destroyed after its thread has joined, which closes its sockets.
    pings_.reset();
}

bool SimServer::openPings(std::string* error) {
    pings_ = std::make_unique<SimPingResponder>(*core_);
    if (pings_->open(error)) return true;
    pings_.reset();
    return false;
}

void SimServer::serve(int listenFd, Channel channel) {
    for (;;) {
        int fd = acceptOn(listenFd, *stop_);
        // acceptOn returned no connection, and the thread ends.
        if (fd < 0) return;
        SimStream stream(fd, *stop_);
        core_->transcript().add({channel, "<connect>", {}});
        // Once hung, a new connection is kept open without a reply until the server stops.
        if (core_->hung()) {
            stream.holdUntilStopped();  // not even greeted
        } else if (channel == Channel::RemoteControl) {
            RcSession(*core_, stream).run();
        } else {
            PmSession(*core_, stream).run();
        }
        stream.close();
        core_->transcript().add({channel, "<close>", {}});
    }
}

std::vector<TranscriptEntry> SimServer::transcript() const {
    return core_->transcript().entries();
}

void SimServer::clearTranscript() {
    core_->transcript().clear();
}

SimLibrary SimServer::library() const {
    return core_->snapshot();
}

void SimServer::inspect(const std::function<void(const SimLibrary&)>& look) const {
    core_->inspect(look);
}

void SimServer::setFaultPlan(const FaultPlan& faults) {
    core_->setPlan(faults);
}

}  // namespace orvosim
