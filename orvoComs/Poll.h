// The library's wait on several sockets at once, over the system's poll. Entries name a handle and
// the events wanted (kPollReadable, kPollWritable); the events found ready come back in revents.
// Stateless; safe from any thread.
#pragma once

namespace orvo {

using SocketHandle = int;
constexpr SocketHandle kNoSocket = -1;

constexpr short kPollReadable = 1;
constexpr short kPollWritable = 4;

struct pollfd {
    SocketHandle handle;
    short events;
    short revents;
};

// Waits at most timeoutMs milliseconds (negative: no limit) for one of the entries to be ready.
// Returns the number of ready entries, 0 on time-out, -1 on failure (errno set). A connection that
// has failed or been closed by the peer reports as ready for what the entry asked, so that the
// following transfer sees the failure. Interrupted waits are resumed with the time that is left.
int poll(pollfd* entries, unsigned count, int timeoutMs);

}  // namespace orvo
