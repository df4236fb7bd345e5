// ItemLookupStatus: the progress of one kind of item of a single-album lookup: done, failed and
// left, each -1 until reported. A plain value.
#pragma once

#include <cstdint>
#include <iosfwd>

struct ItemLookupStatus {
    int done = -1;
    int failed = -1;
    int left = -1;

    // In 64 bits: the server's counts may add up beyond the int range.
    int64_t total() const { return int64_t{done} + failed + left; }
};

// "ItemLookupStatus[  done <n> failed <n> left <n>]".
std::ostream& operator<<(std::ostream& os, const ItemLookupStatus& s);
