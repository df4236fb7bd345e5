// CConnectionLink: what the waits of one remote-control connection share. Every connect opens a new
// generation; the transport marks it lost once the receive thread has seen the end of the stream or
// a read error, or a send has failed. A CTransaction that follows the link stamps each completion
// with the generation it arrived in and takes only those of the current one, so no reply of an
// earlier connection answers a request of a later one, whichever owner waits; and a wait on a lost
// generation fails at once instead of waiting out its time-out.
// Owned by the transport (CGatewaySocket); followers register themselves and must stop following
// before they go (CTransaction does so in its destructor). Threads: Open runs on the main thread
// while no receive thread runs; Lose on either thread; Generation and Lost anywhere.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

class CTransaction;

class CConnectionLink {
  public:
    CConnectionLink() = default;
    // Followers still registered then follow no link.
    ~CConnectionLink();
    CConnectionLink(const CConnectionLink&) = delete;
    CConnectionLink& operator=(const CConnectionLink&) = delete;

    // Starts a new generation that is not lost.
    void Open();
    // Marks the current generation lost and wakes every follower's wait.
    void Lose();

    unsigned Generation() const { return generation_; }
    bool Lost() const { return lost_; }

  private:
    friend class CTransaction;
    void Add_(CTransaction* follower);
    void Remove_(CTransaction* follower);

    std::mutex lock_;                       // guards followers_
    std::vector<CTransaction*> followers_;  // not owned
    std::atomic<unsigned> generation_{0};   // 0 until the first Open
    std::atomic<bool> lost_{false};         // the current generation's connection is gone
};
