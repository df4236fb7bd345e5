// Turns a failure of the platform layer into the application's exceptions: the exception's
// message, then as its reason the system text the platform captured at the failing call.
// No state; any thread.
#pragma once

#include "Status.h"
#include "messages/CPellaxException.h"

// Appends the text of failure s to e as AppendSystemError would; nothing for an empty text.
inline void AppendPlatformError(CPellaxException& e, const platform::Status& s) {
    e.AppendReason(s.text());
}

// Throws E (a class taking a with-system-text flag) with code and inserts, and s's text.
template <typename E, typename... Inserts>
[[noreturn]] void ThrowPlatformError(const platform::Status& s, int code, const Inserts&... inserts) {
    E e(code, false, inserts...);
    AppendPlatformError(e, s);
    throw e;
}
