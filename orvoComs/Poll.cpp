/*
 * Wraps the system poll for library entries. Each entry's events are mapped to POLLIN and POLLOUT,
 * and the wait is retried after interruptions until one fixed deadline. The found events are then
 * mapped back, with errors and hang-ups reported as whatever the entry asked for.
 */
#include "Poll.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace orvo {

namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A deadline already passed clamps to 0, so a retried poll returns at once instead of
    // receiving a negative, unlimited time-out.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

short systemEvents(short events) {
    short wanted = 0;
    if (events & kPollReadable) wanted |= POLLIN;
    if (events & kPollWritable) wanted |= POLLOUT;
    return wanted;
}

short libraryEvents(short wanted, short found) {
    // Errors and hang-ups wake the waiter for whatever it asked, so its transfer reports them.
    const bool failed = (found & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    short ready = 0;
    if ((wanted & kPollReadable) && (failed || (found & POLLIN))) ready |= kPollReadable;
    // For example, an entry wanting 5 (readable and writable) that finds only POLLHUP gets revents
    // 5.
    if ((wanted & kPollWritable) && (failed || (found & POLLOUT))) ready |= kPollWritable;
    return ready;
}

}  // namespace

int poll(pollfd* entries, unsigned count, int timeoutMs) {
    std::vector<::pollfd> system(count);
    for (unsigned i = 0; i < count; ++i) {
        // revents are cleared first, so a time-out or a failure returns every entry with nothing
        // ready.
        entries[i].revents = 0;
        system[i] = {entries[i].handle, systemEvents(entries[i].events), 0};
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    int result;
    for (;;) {
        result = ::poll(system.data(), count, timeoutMs < 0 ? -1 : remainingMs(deadline));
        if (result >= 0 || errno != EINTR) break;
    }
    if (result <= 0) return result;
    int ready = 0;
    for (unsigned i = 0; i < count; ++i) {
        entries[i].revents = libraryEvents(entries[i].events, system[i].revents);
        if (entries[i].revents != 0) ++ready;
    }
    return ready;
}

}  // namespace orvo
