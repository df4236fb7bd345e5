// CGatewayThread: the receive thread of one server connection. It reads the connection attached to
// the gateway's CmdGateway and feeds the library's framing, so that every acknowledgement, update
// and listener call of that connection runs on it. It never runs a reactor; the ACE_Event_Handler
// slots are kept for the embedder's sake and not called in this program.
// Owns its thread and stop event, not the gateway. Threads: Run runs on the main thread; the loop on
// its own.
#pragma once

#include <ace/Event_Handler.h>

#include <thread>

#include "AutoEvent.h"

class Gateway;

class CGatewayThread : public ACE_Event_Handler {
  public:
    CGatewayThread();
    // Stops the thread as Run(nullptr).
    ~CGatewayThread() override;
    CGatewayThread(const CGatewayThread&) = delete;
    CGatewayThread& operator=(const CGatewayThread&) = delete;

    // With a gateway: starts the receive thread for it. REQUIRES: no thread runs, the connection is
    // attached to the gateway's CmdGateway, and *gateway outlives the thread.
    // With null: stops the running thread and joins it (the caller has shut the socket down, so a
    // read blocked in it has returned); does nothing when no thread runs.
    void Run(Gateway* gateway);
    bool Running() const { return thread_.joinable(); }

    // The descriptor of the gateway's connection; -1 without a gateway or connection.
    ACE_HANDLE get_handle() const override;
    // One receive step: -1 without a gateway or when the read returned less than 0, else 0.
    int handle_input(ACE_HANDLE handle) override;

  private:
    // Reads until the stop event is set; after a read that got nothing (the server closed or the
    // socket failed) waits on the stop event for the receive pause before reading again.
    void Loop_();

    Gateway* gateway_ = nullptr;  // the gateway read; null when stopped
    std::thread thread_;          // not joinable when stopped
    platform::AutoEvent stop_;    // set by Run(nullptr)
};
