/*
 * Passes request outcomes from the receive thread to the main thread through a mutex-guarded
 * queue. Complete stamps each outcome with the followed link's generation, appends it and sets the
 * event. Wait runs Take_, which loops through look, loss, abort and deadline checks and sleeps on
 * the event between them. Finish_ then turns an error text into an exception. Follow keeps the
 * link's follower list in step with link_.
 */
#include "connection/CTransaction.h"

#include <chrono>

#include "connection/CConnectionLink.h"
#include "connection/CTransactionException.h"
#include "output/CAbortToken.h"
#include "settings/CLKSettings.h"

namespace {
using Clock = std::chrono::steady_clock;
}

CTransaction::~CTransaction() {
    Follow(nullptr);
    Close();
}

void CTransaction::Create() {
    std::lock_guard<std::mutex> guard(lock_);
    created_ = true;
}

void CTransaction::Follow(CConnectionLink* link) {
    CConnectionLink* before = link_;
    // Following the same link again returns early, so this transaction is never added twice to one
    // link's followers.
    if (before == link) return;
    if (before != nullptr) before->RemoveFollower(this);
    link_ = link;
    if (link != nullptr) link->AddFollower(this);
}

unsigned CTransaction::Generation_() const {
    CConnectionLink* link = link_;
    return link != nullptr ? link->Generation() : 0;
}

void CTransaction::Complete(int cmdId, const GWCmdResult& result, std::any payload) {
    // The generation is read before the lock; a completion stamped with generation 3 is taken only
    // by a wait that still sees generation 3.
    const unsigned generation = Generation_();
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Before Create or after Close the completion is dropped and the event is not set, so no
        // wait wakes for it.
        if (!created_) return;
        completions_.push_back(
            {generation, cmdId, result.num != 0 ? result.toString() : std::string(), std::move(payload)});
    }
    recorded_.Set();
}

std::uint32_t CTransaction::Wait(int cmdId, std::uint32_t timeoutMs) {
    return Finish_(Take_(cmdId, timeoutMs));
}

void CTransaction::Close() {
    std::lock_guard<std::mutex> guard(lock_);
    created_ = false;
    completions_.clear();
}

CTransaction::Completion CTransaction::Take_(int cmdId, std::uint32_t timeoutMs) {
    // Reset first, so a wait that throws leaves 0 for GetElapsed.
    elapsed_ = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!created_) throw CTransactionException(CTransactionCodes::kNotCreated);
    }
    const auto slice = std::chrono::milliseconds(CLKSettings::Get().abortPollMs);
    Clock::time_point start = Clock::now();
    Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
    Completion done;
    for (;;) {
        CConnectionLink* link = link_;
        // Read before looking: the receive thread records an answer before it marks the link lost,
        // so the answer to a loss seen here is found by the look that follows.
        const bool lost = link != nullptr && link->Lost();
        // Every other completion passed on the way is discarded, including those of an older
        // generation.
        if (TakeRecorded_(cmdId, Generation_(), &done)) break;
        if (lost) throw CTransactionException(CTransactionCodes::kFailed, std::string(kConnectionLost));
        if (abort_ != nullptr && abort_->IsAborted()) {
            if (link != nullptr) link->Abandon();
            throw CTransactionException(CTransactionCodes::kAborted);
        }
        Clock::time_point now = Clock::now();
        if (now >= deadline) {
            if (link != nullptr) link->LoseForGood();  // a server that did not answer is not asked again
            // The code carries whole seconds: a 2500 ms time-out is reported as 2.
            throw CTransactionException(CTransactionCodes::kTimedOut, static_cast<int>(timeoutMs / 1000));
        }
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        // With an abort token each sleep is cut to abortPollMs; with 5000 ms left and an
        // abortPollMs of 250, the wait sleeps at most 250 ms before asking the token again.
        if (abort_ != nullptr && left > slice) left = slice;
        // Complete or LinkLost end the sleep early; a wake caused by another id just leads to
        // another look.
        recorded_.Wait(static_cast<unsigned>(left.count()));
    }
    elapsed_ = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    return done;
}

bool CTransaction::TakeRecorded_(int cmdId, unsigned generation, Completion* out) {
    std::lock_guard<std::mutex> guard(lock_);
    bool found = false;
    // Pops each entry it inspects from the front, so everything recorded before the match is
    // dropped, while entries after the match stay for a later wait.
    while (!completions_.empty() && !found) {
        Completion& front = completions_.front();
        if (front.id == cmdId && front.generation == generation) {
            *out = std::move(front);
            found = true;
        }
        completions_.pop_front();  // a stale completion, or the one just taken
    }
    return found;
}

std::uint32_t CTransaction::Finish_(const Completion& done) const {
    // A failed result throws code 3 with its text instead of returning the elapsed time.
    if (!done.error.empty()) throw CTransactionException(CTransactionCodes::kFailed, done.error);
    return elapsed_;
}
