// The simulated server's online service: whether it is online with which session, and the state of
// its two kinds of lookup (the queue over the whole track database, which finishes at once, and the
// single-album service).
// A plain value, part of SimLibrary; not synchronised (SimCore guards its copy).
#pragma once

#include <cstdint>
#include <string>

namespace orvosim {

// The item kinds a single-album lookup fetches, as bits.
constexpr int kLookupText = 1, kLookupCoverArt = 2;

struct SimOnline {
    std::string state = "NO";      // YES or NO
    uint32_t session = 0;          // the online session; 0 while offline
    uint32_t sessionsMade = 0;     // online sessions handed out so far
    uint32_t lookupsMade = 0;      // lookup sessions handed out so far
    std::string event = "None";    // the lookup service's last event
    std::string service = "IDLE";  // and its state
    uint32_t lookup = 0;           // the lookup session; 0 for none
    int lookupKinds = 0;           // kLookup* bits of the last single-album lookup
};

}  // namespace orvosim
