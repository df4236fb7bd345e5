// BrowseCacheQ: the executor of the operations a server-side browse cursor has queued (BCI_Cmd):
// moves, jumps and plays. BrowseCacheImpl implements it for itself; the list kinds fill in the
// jumps. Called on whichever thread runs the queued operation (the caller's or the receive thread).
#pragma once

#include <cstdint>
#include <string>

class PlayoutGateway;

class BrowseCacheQ {
  public:
    virtual ~BrowseCacheQ() = default;
    // A move (BCI_FWD .. BCI_SETLAST) by n.
    virtual void moveCursor(int op, int n) = 0;
    // A jump by name; match is a BCIMatch. Does nothing by default.
    virtual void jumpToName(const std::string& /*name*/, int /*match*/) {}
    // A jump by number; what the number means is the list kind's. Does nothing by default.
    virtual void jumpToNum(uint32_t /*n*/) {}
    // Plays the current entry on *zone.
    virtual void playCurrent(PlayoutGateway* zone, bool play) = 0;
};
