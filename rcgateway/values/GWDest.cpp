/*
 * Writes a GWDest as readable text for log lines, choosing the form by its type; an unknown type
 * writes nothing.
 */
#include "GWDest.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const GWDest& d) {
    switch (d.type) {
        case GWDest::Playout:
            return os << "Playout[" << d.index << "]";
        case GWDest::Server:
            return os << "Server";
        case GWDest::Unset:
            return os << "Dest uninitialised";
        default:
            return os;
    }
}
