// CTransferForwarder: the transfer progress the engines use, one per track transfer. It passes the
// progress line and the abort question on to the real output sink and drops every other message.
// Does not own the sink, which must outlive it. Used on the thread that runs the transfer.
#pragma once

#include <string>

#include "connection/CTransferProgress.h"

class CTransferForwarder : public CTransferProgress {
  public:
    // *sink is the real output sink; label as for CTransferProgress.
    CTransferForwarder(COutputSink* sink, const std::string& label);
    CTransferForwarder(const CTransferForwarder&) = delete;
    CTransferForwarder& operator=(const CTransferForwarder&) = delete;

    void Start(const char* folder) override;
    void Info(const std::string& text) override;
    void Warning(const std::string& text) override;
    void Error(const std::string& text) override;
    // Passed to the real sink unchanged.
    void Progress(const std::string& label, int percent) override;
    bool IsAborted() override;

  private:
    COutputSink* sink_;  // the real output sink; not owned
};
