/*
 * Runs one receive thread for one gateway connection. Run with a gateway starts Loop_ on a new
 * thread, which reads that gateway's connection until the stop event is set. Run(nullptr), or the
 * destructor, sets the event and joins the thread. get_handle and handle_input do the same lookup
 * and read on the caller's thread.
 */
#include "connection/CGatewayThread.h"

#include "CmdGateway.h"
#include "GWLog.h"
#include "Gateway.h"
#include "RcConnection.h"
#include "settings/CLKSettings.h"

CGatewayThread::CGatewayThread() : ACE_Event_Handler(nullptr, 0) {}

CGatewayThread::~CGatewayThread() {
    Run(nullptr);
}

void CGatewayThread::Run(Gateway* gateway) {
    if (gateway != nullptr) {
        // A running thread is stopped and joined before gateway_ changes, so a loop never reads a
        // gateway it was not started for.
        Run(nullptr);  // one thread at a time
        gateway_ = gateway;
        stop_.Reset();
        // ACE_Singleton creates the library's logger with an unsynchronised double check: create it
        // before a second thread can log.
        GWLogSingleton::instance();
        thread_ = std::thread(&CGatewayThread::Loop_, this);
        return;
    }
    // Stopping with no thread running returns at once, so the destructor may follow an earlier
    // stop.
    if (!thread_.joinable()) return;
    stop_.Set();
    thread_.join();
    gateway_ = nullptr;
}

ACE_HANDLE CGatewayThread::get_handle() const {
    RcConnection* connection = gateway_ ? gateway_->getCmdGateway()->getConnection() : nullptr;
    return connection ? connection->getHandle() : ACE_INVALID_HANDLE;
}

int CGatewayThread::handle_input(ACE_HANDLE) {
    if (gateway_ == nullptr) return -1;
    return gateway_->sockReadable() < 0 ? -1 : 0;
}

void CGatewayThread::Loop_() {
    // The connection is looked up once, when the thread starts; with none, every step counts as a
    // failed read and the loop only pauses until stopped.
    RcConnection* connection = gateway_->getCmdGateway()->getConnection();
    while (!stop_.Wait(0)) {
        int got = connection ? connection->sockReadable() : -1;
        // A read that got bytes loops at once; otherwise the pause is also the stop check, so a
        // stop set during the pause ends the loop then.
        if (got <= 0 && stop_.Wait(CLKSettings::Get().receivePauseMs)) return;
    }
}
