/*
 * Blocking record-drive requests over a RecordGateway: each request switches record updates on,
 * then waits by command id on the recorder's own CTransaction until the receive thread's
 * RGCB_ack_updates_record completes it with the drive's record state.
 */
#include "connection/CCDRecorder.h"

#include "RecordGateway.h"
#include "connection/CCDRecorderException.h"
#include "connection/CGatewaySocket.h"
#include "messages/LKWrapped.h"
#include "settings/CLKSettings.h"

CCDRecorder::~CCDRecorder() {
    Detach_();
}

void CCDRecorder::Attach(RecordGateway* gateway) {
    transaction_.Create();
    // Detaching before following the new link keeps the old gateway from calling this recorder
    // afterwards; re-attaching the same gateway leaves it registered.
    if (gateway != recordGateway_) Detach_();
    transaction_.Follow(gateway != nullptr ? CGatewaySocket::LinkOf(gateway->gateway()) : nullptr);
    recordGateway_ = gateway;
    if (gateway != nullptr) gateway->set_listener(this);
}

void CCDRecorder::Detach_() {
    if (recordGateway_ == nullptr) return;
    // A listener registered by someone else since then is left in place.
    if (recordGateway_->listener() == this) recordGateway_->set_listener(nullptr);
    recordGateway_ = nullptr;
}

void CCDRecorder::StartRecording() {
    if (recordGateway_ == nullptr) return;
    RunWrapped(
        [this] {
            UpdatesOn_();
            recordGateway_->record_start(1, 0, 0);  // the whole disc, default encoding
        },
        [] { return CCDRecorderException(CCDRecorderCodes::kStartFailed); });
}

int CCDRecorder::GetRecordState() {
    if (recordGateway_ == nullptr) return 1;
    return RunWrapped([this] { return UpdatesOn_(); },
                      [] { return CCDRecorderException(CCDRecorderCodes::kStateFailed); });
}

int CCDRecorder::UpdatesOn_() {
    const int id = recordGateway_->set_updates(true);
    int state = CD_STOPPED;
    // Waits up to the configured request time-out; a failed wait throws, and RunWrapped turns that
    // into the caller's code.
    transaction_.Wait(id, CLKSettings::Get().requestWaitMs, &state);
    return state;
}

void CCDRecorder::RGCB_ack_updates_record(int cmdId, int /*drive*/, GWCmdResult result) {
    // Read here, on the thread that writes it, before the query the gateway sends next is answered.
    const int state = recordGateway_ != nullptr ? recordGateway_->record_state() : int{CD_STOPPED};
    transaction_.Complete(cmdId, result, state);
}
