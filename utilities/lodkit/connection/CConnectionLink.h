// CConnectionLink: what the waits of one remote-control connection share. Every connect opens a new
// generation; the transport marks it lost once the receive thread has seen the end of the stream or
// a read error, or a send has failed. A CTransaction that follows the link stamps each completion
// with the generation it arrived in and takes only those of the current one, so no reply of an
// earlier connection answers a request of a later one, whichever owner waits; and a wait on a lost
// generation fails at once instead of waiting out its time-out. A server that stopped answering in
// time (a wait that timed out) is lost for good: every later generation is lost from its start, so
// it costs its time-out once, not once a request. A server whose wait the user's abort ended is
// marked abandoned (for every later generation too): a clean-up does not ask it again.
// Owned by the transport (CGatewaySocket). A follower (a Follower: CTransaction) owns its view of
// the link and registers itself; the link only tells it that the connection was lost or that the
// link goes. A follower must stop following before it goes (CTransaction does so in its destructor).
// Threads: Open runs on the main thread while no receive thread runs; Lose on either thread;
// Generation and Lost anywhere.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

class CConnectionLink {
  public:
    // What the link tells those that follow it; called under the link's lock, so a follower must not
    // call the link back from them.
    class Follower {
      public:
        // The current generation was lost: a wait of the follower's wakes to see it.
        virtual void LinkLost() = 0;
        // The link goes: the follower follows no link from now on.
        virtual void LinkGone() = 0;

      protected:
        ~Follower() = default;
    };

    CConnectionLink() = default;
    // Followers still registered then follow no link.
    virtual ~CConnectionLink();
    CConnectionLink(const CConnectionLink&) = delete;
    CConnectionLink& operator=(const CConnectionLink&) = delete;

    // Starts a new generation, lost from its start when the server is lost for good.
    void Open();
    // Marks the current generation lost and wakes every follower's wait.
    void Lose();
    // Marks the server lost for good (this generation and every later one), and wakes the waits.
    void LoseForGood();
    // Marks that the user's abort ended a wait on the server; nothing else changes.
    void Abandon() { abandoned_ = true; }
    // Tells follower of every loss and of the link's end from now on, until RemoveFollower; adding
    // one already added changes nothing.
    void AddFollower(Follower* follower);
    void RemoveFollower(Follower* follower);

    unsigned Generation() const { return generation_; }
    // Virtual so that a test can run the receive thread's steps at the moment a wait asks.
    virtual bool Lost() const { return lost_; }
    bool LostForGood() const { return lostForGood_; }
    bool Abandoned() const { return abandoned_; }

  private:
    std::mutex lock_;                       // guards followers_
    std::vector<Follower*> followers_;      // not owned
    std::atomic<unsigned> generation_{0};   // 0 until the first Open
    std::atomic<bool> lost_{false};         // the current generation's connection is gone
    std::atomic<bool> lostForGood_{false};  // the server stopped answering in time; never cleared
    std::atomic<bool> abandoned_{false};    // the user's abort ended a wait on it; never cleared
};
