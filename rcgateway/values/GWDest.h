// GWDest: a destination on the server, a playout zone (type 1, with its 0-based index), the server
// itself (type 2) or not set (type 3). A plain value.
#pragma once

#include <iosfwd>

struct GWDest {
    enum : int { Playout = 1, Server = 2, Unset = 3 };

    int type = Unset;  // 1 a playout zone, 2 the server, 3 not set
    int index = 0;     // the zone number when type is 1, else 0

    GWDest() = default;
    GWDest(int t, int i) : type(t), index(i) {}
    bool operator==(const GWDest& o) const { return type == o.type && index == o.index; }
    bool operator!=(const GWDest& o) const { return !(*this == o); }
};

// "Playout[<index>]", "Server" or "Dest uninitialised"; nothing for another type.
std::ostream& operator<<(std::ostream& os, const GWDest& d);
