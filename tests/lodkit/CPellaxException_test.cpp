/*
 * Tests the exception classes: a plain CPellaxException whose text is only what SetMessage gives
 * it, and component classes that build their text from a code and inserts using their component's
 * message base. An inner exception's text is chained onto an outer one after "\r\n\t", and a
 * system error description can be added from errno. Each component is its own type, so a handler
 * for one component never catches another. IsUserAbort is true only for the abort code of the
 * thrown exception's own component, or when an inner abort is carried through a wrapper.
 */
#include "messages/CPellaxException.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "backupset/COrvoEncryptException.h"
#include "commands/CLKCleanerException.h"
#include "connection/CBrowserException.h"
#include "connection/CCDRecorderException.h"
#include "connection/CTransactionException.h"
#include "engines/CLKExporterException.h"
#include "engines/CLKImporterException.h"
#include "engines/CLKMultiExporterException.h"
#include "output/CLogException.h"
#include "program/LKMessageBases.h"

namespace {

// Component texts come from the message bases that InitMessageBases sets, so every test in this
// fixture runs it before building any exception.
class CPellaxExceptionTest : public ::testing::Test {
  protected:
    void SetUp() override { InitMessageBases(); }
};

TEST_F(CPellaxExceptionTest, PlainExceptionIsACommandLineError) {
    // A default-built exception has code 0 and resource base 0, so its text is whatever SetMessage
    // stores.
    CPellaxException e;
    e.SetMessage("Incorrect command line options for Clean.");
    EXPECT_EQ(e.GetCode(), 0);
    EXPECT_EQ(e.GetResourceBase(), 0);
    EXPECT_EQ(e.GetMessage(), "Incorrect command line options for Clean.");
}

TEST_F(CPellaxExceptionTest, ComponentClassFormatsItsCode) {
    // The second argument is returned by GetResourceBase and is also inserted as the seconds in
    // the text: 20 gives "after 20 seconds."
    CTransactionException e(1, 20);
    EXPECT_EQ(e.GetCode(), 1);
    EXPECT_EQ(e.GetResourceBase(), 20);
    EXPECT_EQ(e.GetMessage(), "Transaction Error: The transaction timed out after 20 seconds.");
}

TEST_F(CPellaxExceptionTest, AppendInnerChainsNonEmptyTexts) {
    CBrowserException outer(10, "Abbey Road");
    CTransactionException inner(2);
    // The inner text goes on a new line indented by a tab, after the outer text.
    outer.AppendInner(inner);
    EXPECT_EQ(outer.GetMessage(),
              "Orvo Server Error: Failed to delete album 'Abbey Road'.\r\n\t"
              "Transaction Error: The transaction failed as no event was set.");
    // A recorder exception formats to an empty text, and appending an empty text adds no separator
    // either.
    CCDRecorderException empty(1);
    std::string before = outer.GetMessage();
    outer.AppendInner(empty);
    EXPECT_EQ(outer.GetMessage(), before);
}

TEST_F(CPellaxExceptionTest, RecorderTextsStayEmpty) {
    CCDRecorderException e(2);
    EXPECT_EQ(e.GetCode(), 2);
    EXPECT_EQ(e.GetMessage(), "");
}

TEST_F(CPellaxExceptionTest, SystemTextAppendedWhenAskedOrAlways) {
    // errno is set just before construction because the system text is taken from errno at that
    // point; true asks for the ENOENT description after "\r\n\t", followed by a full stop.
    errno = ENOENT;
    COrvoEncryptException asked(2, true, "/tmp/a.wav");
    EXPECT_EQ(asked.GetMessage(),
              std::string("Encrypt Error: Failed to open the source file /tmp/a.wav.\r\n\t") +
                  strerrordesc_np(ENOENT) + std::string("."));
    errno = ENOENT;
    // False leaves the system text out even though errno is set.
    COrvoEncryptException notAsked(11, false);
    EXPECT_EQ(notAsked.GetMessage(), "Encrypt Error: Failed to write to destination.");
    // A class that always appends it, with the log's texts.
    using AlwaysException = CComponentException<struct AlwaysTag, SystemText::Always>;
    // The new type borrows the log component's message base, so code 1 formats as the log's "Could
    // not open file" text.
    AlwaysException::messageBase_ = CLogException::messageBase_;
    errno = EACCES;
    AlwaysException always(1, "/x/Log.txt");
    EXPECT_EQ(always.GetMessage(), std::string("LogError: Could not open file /x/Log.txt.\r\n\t") +
                                       strerrordesc_np(EACCES) + std::string("."));
}

TEST_F(CPellaxExceptionTest, UnknownErrorNumberAppendsNothing) {
    CTransactionException e(2);
    std::string before = e.GetMessage();
    // 99999 has no system description here, so the text stays exactly as it was.
    e.AppendErrorNumber(99999);
    EXPECT_EQ(e.GetMessage(), before);
}

TEST_F(CPellaxExceptionTest, ClassesDoNotCatchEachOther) {
    bool caughtByOwn = false;
    try {
        try {
            throw CLKCleanerException(1);
        } catch (const CTransactionException&) {
            FAIL() << "another component's handler caught it";
        }
    } catch (const CLKCleanerException& e) {
        caughtByOwn = e.GetMessage() == "Cleaner Error: Cleaning has been aborted.";
    }
    EXPECT_TRUE(caughtByOwn);
}

// Only a component's own abort code is the user's abort, whichever class is caught by its base.
TEST_F(CPellaxExceptionTest, TheUsersAbortIsTheAbortCodeOfItsComponent) {
    // Every row is checked through a base reference, so IsUserAbort must give the component's own
    // answer. The abort code differs by component: 1 for importer, exporter, multi-exporter and
    // cleaner, 13 for encryption and 4 for transaction, while browser and plain have none in these
    // rows.
    const struct {
        const char* name;
        const CPellaxException& e;
        bool abort;
    } rows[] = {
        {"importer 1", CLKImporterException(1), true},
        {"importer 5", CLKImporterException(5), false},
        {"exporter 1", CLKExporterException(1), true},
        {"exporter 3", CLKExporterException(3), false},
        {"multi-exporter 1", CLKMultiExporterException(1), true},
        {"multi-exporter 2", CLKMultiExporterException(2), false},
        {"cleaner 1", CLKCleanerException(1), true},
        {"encryption 13", COrvoEncryptException(13, false), true},
        {"encryption 1", COrvoEncryptException(1, false), false},
        {"browser 1", CBrowserException(1), false},
        {"transaction 1", CTransactionException(1), false},
        {"transaction 4", CTransactionException(4), true},
        {"plain", CPellaxException(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.e.IsUserAbort(), row.abort);
    }
}

// The abort of a wait stays the user's abort however it is wrapped: a component without an abort code
// carries it in its inner text, one with an abort code becomes its own abort and says so in its words.
TEST_F(CPellaxExceptionTest, AWrappedAbortIsStillTheUsersAbort) {
    // Taking outer by value lets a row wrap a temporary; the lambda returns a CPellaxException
    // holding outer's text with inner's appended.
    auto wrapped = [](CPellaxException outer, const CPellaxException& inner) {
        outer.AppendInner(inner);
        return outer;
    };
    CBrowserException browserAbort = CBrowserException(1);
    // The browser has no abort code, so the transaction's abort 4 is carried in the inner text and
    // keeps IsUserAbort true.
    browserAbort.AppendInner(CTransactionException(4));
    CLKImporterException importerAbort(3);
    // The importer has an abort code, so wrapping an abort turns it into its own abort: code 3
    // becomes 1 (checked below), and the text is only the importer's abort sentence, with no inner
    // chain.
    importerAbort.AppendInner(browserAbort);
    const struct {
        const char* name;
        const CPellaxException& e;
        bool abort;
        std::string text;
    } rows[] = {
        {"browser around the wait's abort", browserAbort, true,
         "Orvo Server Error: Failed to get album list.\r\n\tTransaction Error: The transaction has been "
         "aborted."},
        {"importer around that", importerAbort, true, "Importer Error: Import has been aborted."},
        {"plain around that", wrapped(CPellaxException(), importerAbort), true,
         "\r\n\tImporter Error: Import has been aborted."},
        {"browser around a time-out", wrapped(CBrowserException(1), CTransactionException(1, 20)), false,
         "Orvo Server Error: Failed to get album list.\r\n\tTransaction Error: The transaction timed out "
         "after 20 seconds."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.e.IsUserAbort(), row.abort);
        EXPECT_EQ(row.e.GetMessage(), row.text);
    }
    // The code was 3 at construction; AppendInner replaced it with the importer's abort code.
    EXPECT_EQ(importerAbort.GetCode(), 1);
    EXPECT_TRUE(importerAbort.IsUserAbort());
}

}  // namespace
