// Puts the program's control signals (SIGINT, SIGQUIT, SIGHUP, SIGTERM) back to their default action and
// unblocks them, so that a child of a test behaves the same whatever dispositions the test run was
// started with (a script's background job starts with SIGINT ignored). Shared by every test program.
// Async-signal-safe: callable in a child between fork and exec.
#pragma once

#include <signal.h>

inline void DefaultControlSignals() {
    sigset_t control;
    sigemptyset(&control);
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
        sigaddset(&control, sig);
    }
    sigprocmask(SIG_UNBLOCK, &control, nullptr);
}
