/*
 * Only progress lines and the abort question reach the wrapped sink; Start, Info, Warning and
 * Error do nothing.
 */
#include "connection/CTransferForwarder.h"

CTransferForwarder::CTransferForwarder(COutputSink* sink, const std::string& label)
    : CTransferProgress(label), sink_(sink) {}

void CTransferForwarder::Start(const char* /*folder*/) {}

void CTransferForwarder::Info(const std::string& /*text*/) {}

void CTransferForwarder::Warning(const std::string& /*text*/) {}

void CTransferForwarder::Error(const std::string& /*text*/) {}

void CTransferForwarder::Progress(const std::string& label, int percent) {
    sink_->Progress(label, percent);
}

bool CTransferForwarder::IsAborted() {
    return sink_->IsAborted();
}
