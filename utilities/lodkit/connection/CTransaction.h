// CTransaction: where a connection's receive thread hands the outcome of a request to the main
// thread. The main thread sends a request through the remote-control library, which returns its
// command id at once, and waits here for that id; the listener operation that receives the result
// records it under the same id. The owner (CGatewayConnection, CBrowser, CCDRecorder) holds one.
//
// The pattern every listener follows, so that a reply arriving after its wait timed out never
// answers a later request nor writes into data the main thread is using:
//   - Receive thread, in the listener operation: Complete(cmdId, result, payload), where payload
//     copies what the listener was given (the library's references die with the call) in a type
//     the owner chooses; a call without a command id (GCB_ready) completes under kReadyId.
//     Complete records the result's text (GWCmdResult::toString) as the error when result.num is
//     not 0, whatever its code: an acknowledgement with number 0 is a success.
//   - Main thread: id = gateway->Request(...); Wait(id, ms, &payload); then apply the payload.
//     Only the main thread changes the owner's data, after its wait has returned.
// Wait takes the completion of its own id and drops every other one (they answer requests whose
// waits have already ended), so stale completions never pile up beyond one wait. A transaction that
// follows its connection's link (CConnectionLink) takes only completions of the link's current
// generation, fails a wait at once when that connection is lost (an answer recorded before the loss
// is still taken), and loses the server for good when a wait times out. While an abort token is
// lent, a wait asks it at least every CLKSettings::abortPollMs and ends with the user's abort, which
// marks the followed link abandoned.
// Threads: Complete runs on the receive thread, everything else on the main thread. One mutex
// guards the recorded completions; an auto-reset event wakes the wait.
#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "AutoEvent.h"
#include "GWCmdResult.h"
#include "connection/CConnectionLink.h"

class CAbortToken;

class CTransaction : private CConnectionLink::Follower {
  public:
    // The id of the completions that carry no command id; the library's ids are never negative.
    static constexpr int kReadyId = -1;

    // The text of a wait that failed because its connection was lost.
    static constexpr const char* kConnectionLost = "The connection to the server was lost";
    // The text of a successful completion that carried no payload of the type its wait asked for.
    static constexpr const char* kNoPayload = "The server's answer did not carry the result asked for";

    CTransaction() = default;
    // Stops following its link, then closes.
    virtual ~CTransaction();
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;

    // Makes the transaction usable; does nothing when it already is.
    void Create();
    // Follows link (null: none) in place of the one followed before. Main thread; *link must outlive
    // the following or end it first.
    void Follow(CConnectionLink* link);
    // The link followed; null when none.
    CConnectionLink* Followed() const { return link_; }
    // Asked by every wait from now on; null: none. Main thread; *token must outlive the lending.
    void SetAbortToken(const CAbortToken* token) { abort_ = token; }
    // Receive thread: records the completion of request cmdId with its error text (when result.num
    // is not 0) and payload, and wakes the wait. Does nothing before Create or after Close.
    void Complete(int cmdId, const GWCmdResult& result, std::any payload = std::any());
    // Waits up to timeoutMs for the completion of cmdId; returns the milliseconds the wait took.
    // Throws CTransactionException 2 before Create, 1 (with timeoutMs / 1000) when nothing came in
    // time (the followed link is then lost for good), 3 (with the error text) when the result failed,
    // 3 with kConnectionLost as soon as the followed connection is lost with no completion of cmdId
    // recorded, and 4 (the user's abort; the followed link is then abandoned) once the abort token
    // says so.
    std::uint32_t Wait(int cmdId, std::uint32_t timeoutMs);
    // As Wait, and hands the completion's payload over to *payload when it holds a T, also when
    // the result failed (before code 3 is thrown); *payload is left as it is otherwise. A successful
    // completion without a T (none, or one of another type) fails with code 3 and kNoPayload.
    template <typename T>
    std::uint32_t Wait(int cmdId, std::uint32_t timeoutMs, T* payload) {
        Completion done = Take_(cmdId, timeoutMs);
        if (T* value = std::any_cast<T>(&done.payload))
            *payload = std::move(*value);
        else if (done.error.empty())
            done.error = kNoPayload;
        return Finish_(done);
    }
    // Drops every recorded completion and makes the transaction unusable; called by the destructor.
    void Close();

    // Milliseconds the last successful wait took; 0 after a failed one.
    std::uint32_t GetElapsed() const { return elapsed_; }

  private:
    struct Completion {
        unsigned generation = 0;  // the link's generation it arrived in; 0 without a link
        int id = 0;               // the command id completed
        std::string error;        // the failed result's text; empty on success
        std::any payload;         // what the listener recorded
    };

    // Waits for and removes the completion of cmdId, dropping all others; throws codes 1 and 2.
    Completion Take_(int cmdId, std::uint32_t timeoutMs);
    // Removes the completion of cmdId in generation into *out when recorded, dropping every other
    // one.
    bool TakeRecorded_(int cmdId, unsigned generation, Completion* out);
    // The generation of the followed link; 0 without one.
    unsigned Generation_() const;
    // The elapsed time, or CTransactionException 3 for a failed result.
    std::uint32_t Finish_(const Completion& done) const;
    // What the followed link tells: a loss wakes the wait; its end leaves no link followed.
    void LinkLost() override { recorded_.Set(); }
    void LinkGone() override { link_ = nullptr; }

    std::mutex lock_;                              // guards created_ and completions_
    bool created_ = false;                         // Create called, Close not yet
    std::deque<Completion> completions_;           // recorded, not yet taken, in arrival order
    platform::AutoEvent recorded_;                 // set by Complete and by a loss of the link
    std::uint32_t elapsed_ = 0;                    // main thread only
    std::atomic<CConnectionLink*> link_{nullptr};  // followed; cleared by a link that goes first
    const CAbortToken* abort_ = nullptr;           // asked by the waits; null: not abortable; not owned
};
