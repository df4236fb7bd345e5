// BCI_Cmd: one operation that a server-side browse cursor has accepted and not yet run, with its
// four kinds (a move, a jump by name, a jump by number, a play). The cursor owns its one queued
// command and runs it through BrowseCacheQ, now or after a synchronisation; tid is the command id
// its completion is reported under. Plain objects, used on the thread that runs the cursor.
#pragma once

#include <cstdint>
#include <string>

#include "BrowseCacheQ.h"
#include "RcEnums.h"

class PlayoutGateway;

class BCI_Cmd {
  public:
    explicit BCI_Cmd(int id) : tid(id) {}
    virtual ~BCI_Cmd() = default;
    BCI_Cmd(const BCI_Cmd&) = delete;
    BCI_Cmd& operator=(const BCI_Cmd&) = delete;

    // Runs the operation on q. q may delete this command before execute returns.
    virtual void execute(BrowseCacheQ& q) = 0;
    // True when the operation needs the current entry fetched first (a play).
    virtual bool needsCurrent() { return false; }
    // The BCIOp its completion reports.
    virtual int getOp() = 0;

    int tid;  // the command id returned to the caller
};

// A move: BCI_FWD, BCI_BWD, BCI_SETFIRST or BCI_SETLAST by n.
class CursorCmd : public BCI_Cmd {
  public:
    CursorCmd(int id, int op, int n) : BCI_Cmd(id), op_(op), n_(n) {}
    void execute(BrowseCacheQ& q) override { q.moveCursor(op_, n_); }
    int getOp() override { return op_; }

  private:
    int op_;
    int n_;
};

// A jump by name or by a letter; match is a BCIMatch.
class JumpNameCmd : public BCI_Cmd {
  public:
    JumpNameCmd(int id, const std::string& name, int match) : BCI_Cmd(id), name_(name), match_(match) {}
    void execute(BrowseCacheQ& q) override {
        const std::string name = name_;  // q may delete this command
        q.jumpToName(name, match_);
    }
    int getOp() override { return BCI_JUMPCHAR; }

  private:
    std::string name_;
    int match_;
};

// A jump by number.
class JumpNumCmd : public BCI_Cmd {
  public:
    JumpNumCmd(int id, uint32_t n) : BCI_Cmd(id), n_(n) {}
    void execute(BrowseCacheQ& q) override { q.jumpToNum(n_); }
    int getOp() override { return BCI_JUMPNUM; }

  private:
    uint32_t n_;
};

// A play of the current entry on a zone.
class PlayCmd : public BCI_Cmd {
  public:
    // *zone must outlive the command's run.
    PlayCmd(int id, PlayoutGateway* zone, bool play) : BCI_Cmd(id), zone_(zone), play_(play) {}
    void execute(BrowseCacheQ& q) override { q.playCurrent(zone_, play_); }
    bool needsCurrent() override { return true; }
    int getOp() override { return BCI_PLAY; }

  private:
    PlayoutGateway* zone_;
    bool play_;
};
