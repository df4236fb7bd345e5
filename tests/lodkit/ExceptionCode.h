// Runs a call that should throw one of the application's exceptions and gives its code (0 when
// nothing was thrown) and, optionally, its text. For tests.
#pragma once

#include <string>

template <typename E, typename F>
int CodeOf(F f, std::string* text = nullptr) {
    try {
        f();
    } catch (const E& e) {
        if (text != nullptr) *text = e.GetMessage();
        return e.GetCode();
    }
    return 0;
}
