#include "messages/CPellaxException.h"

#include <cerrno>
#include <cstring>

void CPellaxException::SetCodeV(int code, const CResArgs& args) {
    code_ = code;
    FormatV(text_, code, args);
}

void CPellaxException::AppendInner(const CPellaxException& inner) {
    if (inner.IsUserAbort()) abortInside_ = true;
    if (inner.text_.empty()) return;
    text_ += "\r\n\t";
    text_ += inner.text_;
}

void CPellaxException::AppendSystemError(bool /*socketError*/) {
    AppendErrorNumber(errno);
}

void CPellaxException::AppendErrorNumber(int errorNumber) {
    const char* text = strerrordesc_np(errorNumber);
    if (text == nullptr || *text == '\0') return;
    text_ += "\r\n\t";
    text_ += text;
}
