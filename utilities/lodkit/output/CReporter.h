// Base of every command driver and engine: sends formatted messages to the output sink by type,
// and holds the abort token through which the component (and the connection it lends it to) reads
// the user's abort. Borrows the sink. Main thread only.
#pragma once

#include <string>

#include "messages/CResString.h"
#include "messages/LKReason.h"
#include "output/CAbortToken.h"
#include "output/COutputSink.h"

class CReporter {
  public:
    // The message types of every Report operation.
    enum : int { kInfo = 1, kWarning = 2, kError = 3 };

    // sink must outlive this object.
    explicit CReporter(COutputSink& sink) : sink_(sink), abort_(sink) {}
    virtual ~CReporter() = default;

    // Type 1 goes to the sink's Info, 2 to Warning, any other value to Error.
    void Send(int type, const std::string& text);

  protected:
    // Formats message code of res with args and sends the text as type; a reason that is not empty
    // (why it happened) follows the text in the layout of every reason (LKAppendReason).
    void SendFormatted(const CResString& res, int type, int code, const CResArgs& args,
                       const std::string& reason = std::string());

    COutputSink& sink_;  // the output sink; not owned
    CAbortToken abort_;  // the user's abort, asked of sink_; lent to the component's connections
};
