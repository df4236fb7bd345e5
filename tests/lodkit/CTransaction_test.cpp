#include "connection/CTransaction.h"

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "ExceptionCode.h"
#include "connection/CConnectionLink.h"
#include "connection/CTransactionException.h"
#include "output/CAbortToken.h"
#include "program/LKMessageBases.h"
#include "settings/CLKSettings.h"

namespace {

const GWCmdResult kOk;
const GWCmdResult kFailed(GWCmdResult::ERROR, 5, "05 Simulated failure");

class CTransactionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitMessageBases();
        transaction_.Create();
    }
    // The code of what Wait(cmdId, ms) threw (0: nothing), its text in *text.
    int WaitCode(int cmdId, std::uint32_t ms, std::string* text = nullptr) {
        return CodeOf<CTransactionException>([&] { transaction_.Wait(cmdId, ms); }, text);
    }
    CTransaction transaction_;
};

TEST_F(CTransactionTest, WaitBeforeCreateFailsAtOnce) {
    CTransaction never;
    never.Complete(1, kOk);  // dropped: nothing to record into yet
    std::string text;
    EXPECT_EQ(CodeOf<CTransactionException>([&] { never.Wait(1, 5000); }, &text), 2);
    EXPECT_EQ(text, "Transaction Error: The transaction failed as no event was set.");
    never.Create();
    EXPECT_EQ(CodeOf<CTransactionException>([&] { never.Wait(1, 10); }), 1);  // the early one is gone
}

TEST_F(CTransactionTest, TimeOutNamesWholeSeconds) {
    struct Row {
        const char* name;
        std::uint32_t ms;
        const char* text;
    };
    for (const Row& row : {Row{"under a second", 999, "timed out after 0 seconds."},
                           Row{"a second and a bit", 1200, "timed out after 1 seconds."}}) {
        SCOPED_TRACE(row.name);
        std::string text;
        EXPECT_EQ(WaitCode(7, row.ms, &text), 1);
        EXPECT_EQ(text, std::string("Transaction Error: The transaction ") + row.text);
        EXPECT_EQ(transaction_.GetElapsed(), 0u);
    }
}

TEST_F(CTransactionTest, FailedResultFailsItsOwnWaitOnly) {
    transaction_.Complete(3, kFailed);
    std::string text;
    EXPECT_EQ(WaitCode(3, 1000, &text), 3);
    EXPECT_EQ(text, "The transaction failed with the following error : <ERROR> 5 05 Simulated failure");
    transaction_.Complete(4, kOk);
    EXPECT_EQ(WaitCode(4, 1000), 0);  // the error is not repeated
}

TEST_F(CTransactionTest, ErrorNumberDecidesWhateverTheCode) {
    transaction_.Complete(1, GWCmdResult(GWCmdResult::WARNING, 0, "00 fine"));
    EXPECT_EQ(WaitCode(1, 1000), 0);
    transaction_.Complete(2, GWCmdResult(GWCmdResult::WARNING, 9, "09 careful"));
    std::string text;
    EXPECT_EQ(WaitCode(2, 1000, &text), 3);
    EXPECT_EQ(text, "The transaction failed with the following error : <WARNING> 9 09 careful");
}

TEST_F(CTransactionTest, LateCompletionNeverAnswersALaterRequest) {
    EXPECT_EQ(WaitCode(1, 50), 1);          // request 1 timed out...
    transaction_.Complete(1, kFailed, 11);  // ...and its reply comes now, failed
    int value = 0;
    EXPECT_EQ(CodeOf<CTransactionException>([&] { transaction_.Wait(2, 100, &value); }), 1);
    EXPECT_EQ(value, 0);                // nothing of request 1 reached request 2
    transaction_.Complete(1, kOk, 11);  // a stray repeat is dropped too
    transaction_.Complete(3, kOk, 33);
    transaction_.Wait(3, 1000, &value);
    EXPECT_EQ(value, 33);
}

TEST_F(CTransactionTest, PayloadArrivesEvenWhenTheResultFailed) {
    int mode = 0;
    transaction_.Complete(5, kFailed, 2);
    EXPECT_EQ(CodeOf<CTransactionException>([&] { transaction_.Wait(5, 1000, &mode); }), 3);
    EXPECT_EQ(mode, 2);
}

TEST_F(CTransactionTest, ASuccessWithoutThePayloadAskedForFails) {
    struct Row {
        const char* name;
        std::any payload;
    };
    int id = 10;
    for (const Row& row : {Row{"another type", std::any(6)}, Row{"none", std::any()}}) {
        SCOPED_TRACE(row.name);
        std::string waited = "kept", text;
        transaction_.Complete(++id, kOk, row.payload);
        EXPECT_EQ(CodeOf<CTransactionException>([&] { transaction_.Wait(id, 1000, &waited); }, &text), 3);
        EXPECT_NE(text.find(CTransaction::kNoPayload), std::string::npos) << text;
        EXPECT_EQ(waited, "kept");
    }
}

TEST_F(CTransactionTest, ReceiveThreadWakesTheWait) {
    std::thread receiver([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        transaction_.Complete(8, kOk, 2);  // a stale one first
        transaction_.Complete(9, kOk, 1);
    });
    int mode = 0;
    const auto start = std::chrono::steady_clock::now();
    std::uint32_t elapsed = transaction_.Wait(9, 5000, &mode);
    const auto outside =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    receiver.join();
    EXPECT_EQ(mode, 1);
    EXPECT_LE(elapsed, outside.count() + 1);  // the wait's own time, in milliseconds
    EXPECT_EQ(transaction_.GetElapsed(), elapsed);
}

// While an abort token is lent, a wait asks it at least every abortPollMs and ends with the user's
// abort soon after it says so; an answer that has come first is still taken.
TEST_F(CTransactionTest, TheUsersAbortEndsAWaitWithinAPoll) {
    struct Row {
        const char* name;
        int abortAfterMs;  // from the start of the wait
        bool answered;     // the answer is recorded before the wait
        int code;
    };
    const Row rows[] = {
        {"aborted while it waits", 100, false, 4},
        {"aborted before it waits", 0, false, 4},
        {"answered before the abort was seen", 0, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto start = std::chrono::steady_clock::now();
        const CAbortToken abortToken([&] {
            return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(row.abortAfterMs);
        });
        transaction_.SetAbortToken(&abortToken);
        if (row.answered) transaction_.Complete(5, kOk);
        std::string text;
        bool abort = false;
        try {
            transaction_.Wait(5, 60000);
        } catch (const CTransactionException& e) {
            abort = e.IsUserAbort();
            text = e.GetMessage();
        }
        EXPECT_EQ(abort, row.code == 4);
        if (row.code == 4) {
            EXPECT_EQ(text, "Transaction Error: The transaction has been aborted.");
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));  // not at the time-out
        transaction_.SetAbortToken(nullptr);
    }
    EXPECT_EQ(WaitCode(6, 50), 1);  // cleared: waits are not abortable
}

// A wait that times out loses the server of the link it follows for good: every later wait fails at
// once, also on a later connection of that link, and the answers recorded before still count.
TEST_F(CTransactionTest, ATimeOutLosesTheFollowedLinkForGood) {
    CConnectionLink link;
    link.Open();
    transaction_.Follow(&link);
    EXPECT_EQ(WaitCode(1, 50), 1);
    EXPECT_TRUE(link.LostForGood());
    const std::string lost =
        "The transaction failed with the following error : The connection to the server was lost";
    link.Open();
    EXPECT_TRUE(link.Lost());
    transaction_.Complete(2, kOk);
    EXPECT_EQ(WaitCode(2, 5000), 0);  // recorded before the wait looked: taken
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    EXPECT_EQ(WaitCode(3, 60000, &text), 3);
    EXPECT_EQ(text, lost);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(30));  // at once, not at the time-out
    transaction_.Follow(nullptr);
}

// The receive thread records an answer and then, seeing the end of the stream, marks the connection
// lost. A link whose first question whether it is lost comes just after both: the moment a wait can
// be preempted between its look for the answer and its look at the link. Built with seen false, the
// first question answers as the link was before: the receive thread came just after it.
class LostWhileAsked : public CConnectionLink {
  public:
    explicit LostWhileAsked(bool seen = true) : seen_(seen) {}
    bool Lost() const override {
        const bool before = CConnectionLink::Lost();
        if (receiveThread) {
            auto run = std::move(receiveThread);
            receiveThread = nullptr;
            run();
            if (!seen_) return before;
        }
        return CConnectionLink::Lost();
    }
    mutable std::function<void()> receiveThread;  // runs inside the first question

  private:
    bool seen_;
};

// A loss that comes after the wait last looked at the link wakes it: the wait ends as lost, not
// after its time-out (ten minutes, which the test would not survive).
TEST_F(CTransactionTest, ALossWakesAWaitThatLookedBeforeIt) {
    LostWhileAsked link(false);
    link.Open();
    transaction_.Follow(&link);
    link.receiveThread = [&] { link.Lose(); };
    std::string text;
    EXPECT_EQ(WaitCode(1, 600000, &text), 3);
    EXPECT_EQ(text,
              "The transaction failed with the following error : The connection to the server was lost");
    transaction_.Follow(nullptr);
}

// A link that goes before its follower leaves it following none: its waits go on without a link.
TEST_F(CTransactionTest, ALinkThatGoesFirstLeavesItsFollowerFollowingNone) {
    {
        CConnectionLink link;
        link.Open();
        transaction_.Follow(&link);
        EXPECT_EQ(transaction_.Followed(), &link);
    }
    EXPECT_EQ(transaction_.Followed(), nullptr);
    transaction_.Complete(4, kOk);
    EXPECT_EQ(WaitCode(4, 5000), 0);
}

TEST_F(CTransactionTest, AnAnswerRecordedBeforeTheLossIsTakenNotReportedLost) {
    LostWhileAsked link;
    link.Open();
    transaction_.Follow(&link);
    link.receiveThread = [&] {
        transaction_.Complete(9, kOk, 7);
        link.Lose();
    };
    int value = 0;
    EXPECT_EQ(CodeOf<CTransactionException>([&] { transaction_.Wait(9, 5000, &value); }), 0);
    EXPECT_EQ(value, 7);
    transaction_.Follow(nullptr);
}

}  // namespace
