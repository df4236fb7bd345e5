// Times and limits of the player-communications library. The defaults are the protocol's values; the
// application fills them from its own settings at start-up and tests shorten them in-process.
// Not synchronised: set the values before any socket or session is created.
#pragma once

namespace orvo {

struct ComsSettings {
    // Wait limit of every socket transfer (Socket::read with waitAll, writeAll, the greeting and
    // connecting) in milliseconds.
    int socketTimeoutMs = 30000;
};

// The process-wide settings read by the library.
ComsSettings& comsSettings();

}  // namespace orvo
