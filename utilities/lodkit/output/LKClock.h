// The local time as the log file sees it, replaceable so that tests can fix it.
// LocalNow is thread-safe.
#pragma once

#include <ctime>
#include <functional>

// Returns the local time, broken down.
using LocalTimeSource = std::function<std::tm()>;

// The process's local time now.
std::tm LocalNow();
