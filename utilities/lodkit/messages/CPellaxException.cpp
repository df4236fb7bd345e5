/*
 * Stores a code with its formatted text and adds reasons below it; every appended text, inner or
 * system, goes through AppendReason's layout.
 */
#include "messages/CPellaxException.h"

#include <cerrno>
#include <cstring>

#include "messages/LKReason.h"

void CPellaxException::SetCodeV(int code, const CResArgs& args) {
    code_ = code;
    FormatV(text_, code, args);
}

void CPellaxException::AppendReason(const std::string& reason) {
    LKAppendReason(text_, reason);
}

void CPellaxException::AppendInner(const CPellaxException& inner) {
    // Marked before the text is added, so a wrapped abort stays marked however deep it is.
    if (inner.IsUserAbort()) abortInside_ = true;
    AppendReason(inner.text_);
}

void CPellaxException::AppendSystemError(bool /*socketError*/) {
    AppendErrorNumber(errno);
}

void CPellaxException::AppendErrorNumber(int errorNumber) {
    const char* text = strerrordesc_np(errorNumber);
    if (text != nullptr) AppendReason(text);
}
