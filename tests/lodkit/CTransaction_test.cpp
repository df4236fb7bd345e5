#include "CTransaction.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <thread>

#include "CMessageBases.h"
#include "CTransactionException.h"
#include "ExceptionCode.h"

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

TEST_F(CTransactionTest, DiscardDropsTheClosedConnectionsCompletions) {
    transaction_.Complete(1, kOk);
    transaction_.Discard();
    EXPECT_EQ(WaitCode(1, 50), 1);  // the next connection's request 1 is not answered by it
}

TEST_F(CTransactionTest, ReceiveThreadWakesTheWait) {
    std::thread receiver([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        transaction_.Complete(8, kOk, 2);  // a stale one first
        transaction_.Complete(9, kOk, 1);
    });
    int mode = 0;
    std::uint32_t elapsed = transaction_.Wait(9, 5000, &mode);
    receiver.join();
    EXPECT_EQ(mode, 1);
    EXPECT_GE(elapsed, 40u);
    EXPECT_LT(elapsed, 5000u);
    EXPECT_EQ(transaction_.GetElapsed(), elapsed);
}

}  // namespace
