// Base of every exception the application throws: a message code, the formatted text and the
// message base of the raising component. Thrown and caught by value. A plain CPellaxException has
// code 0, base 0 and a text given with SetMessage (code 0 marks a command-line error).
// Not shared between threads.
#pragma once

#include <string>

#include "messages/CResString.h"

class CPellaxException : public CResString {
  public:
    // The code of a plain one: a command-line error, shown with the help text.
    static constexpr int kCommandLineError = 0;

    CPellaxException() = default;

    int GetResourceBase() const override { return base_; }
    int GetFirstCode() const override { return 0; }

    void SetMessage(const std::string& text) { text_ = text; }

    // Stores code and replaces the text by message code formatted with the inserts.
    template <typename... Inserts>
    void SetCode(int code, const Inserts&... inserts) {
        SetCodeV(code, CResArgs{CResArg(inserts)...});
    }
    void SetCodeV(int code, const CResArgs& args);

    // Adds reason below the text in the one layout of reasons (LKAppendReason: its own lines, each
    // indented by a tab); nothing when the reason is empty.
    void AppendReason(const std::string& reason);
    // Adds inner's text as a reason (AppendReason). An inner user's abort makes this one the
    // user's abort too, however deeply it is wrapped.
    void AppendInner(const CPellaxException& inner);
    // Adds the system's text of the last error number as a reason (errno; the socket library
    // reports through errno too); nothing when the system has no text for it.
    void AppendSystemError(bool socketError);
    // As AppendSystemError, for an error number saved earlier.
    void AppendErrorNumber(int errorNumber);

    int GetCode() const { return code_; }
    const std::string& GetMessage() const { return text_; }
    // Whether this is the user's abort (Ctrl-C) as its component says it, or wraps one (AppendInner);
    // a plain one only when it wraps one.
    virtual bool IsUserAbort() const { return abortInside_; }

  protected:
    // For the component classes: stores their base, then formats code with args (the object's own
    // GetFirstCode applies, so call it from the derived constructor's body).
    void Raise(int base, int code, const CResArgs& args) {
        base_ = base;
        SetCodeV(code, args);
    }
    // Records that this one stands for the user's abort it wrapped.
    void MarkAbortInside() { abortInside_ = true; }

  private:
    int code_ = 0;              // the component's message code; 0 for a command-line error
    std::string text_;          // the formatted message with appended texts
    int base_ = 0;              // the message base of the concrete class when constructed
    bool abortInside_ = false;  // an inner exception appended was the user's abort
};
