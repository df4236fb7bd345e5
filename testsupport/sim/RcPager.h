// Fills one page of a listing reply: as many entries as fit a receiver's 1029-byte packet, with the
// page's entry count written into its FOR parameter and EOF added when the page ends the list.
// Reentrant.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "SimLibrary.h"
#include "SimPacket.h"

namespace orvosim {

// The parameters of list entry number position (1-based).
using EntryWriter = std::function<std::vector<SimParam>(size_t position)>;

// reply holds the reply's fixed parameters with the FOR parameter at forIndex (its value is
// replaced). Entries from position first on are added while the text fits kRcReplyTextLimit, up to
// wanted entries and never past total. Returns the number of entries added; 0 with entries still
// wanted means one entry alone does not fit, and no parameter is added then.
size_t fillPage(SimPacket* reply, size_t forIndex, size_t first, size_t wanted, size_t total,
                const EntryWriter& entry);

// The reply to a track listing of an album (kind "MEDIA") or a playlist ("PLAYLIST"): the page of
// tracks from position from (1-based), at most wanted, each marked NONE when it has no media and
// markNone is set; an ERROR when one track alone does not fit.
SimPacket trackListPage(const SimPacket& request, const char* kind, uint32_t id,
                        const std::vector<SimTrack>& tracks, uint32_t from, uint32_t wanted, bool markNone);

}  // namespace orvosim
