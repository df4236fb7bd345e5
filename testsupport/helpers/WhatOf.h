// The what() text of the DebugException a piece of code throws, for compact expectations.
#pragma once

#include <functional>
#include <string>

#include "DebugException.h"

// "(no exception)" when `body` throws nothing.
inline std::string whatOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const orvo::DebugException& error) {
        return error.what();
    }
    return "(no exception)";
}
