// ItemLookupStatus: the progress of one kind of item of a single-album lookup: done, failed and
// left, each -1 until reported. A plain value.
#pragma once

#include <iosfwd>

struct ItemLookupStatus {
    int done = -1;
    int failed = -1;
    int left = -1;

    int total() const { return done + failed + left; }
};

// "ItemLookupStatus[  done <n> failed <n> left <n>]".
std::ostream& operator<<(std::ostream& os, const ItemLookupStatus& s);
