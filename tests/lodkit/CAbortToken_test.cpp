// The abort token: what it asks of its source, and the one rule by which a failure caught during
// the user's abort becomes the component's own abort.
#include "output/CAbortToken.h"

#include <gtest/gtest.h>

#include <string>

#include "ExceptionCode.h"
#include "RecordingSink.h"
#include "connection/CTransactionException.h"
#include "engines/CLKExporterException.h"
#include "program/LKMessageBases.h"

namespace {

TEST(CAbortTokenTest, AsksItsSourceEachTime) {
    int asked = 0;
    bool aborted = false;
    const CAbortToken token([&] {
        ++asked;
        return aborted;
    });
    EXPECT_FALSE(token.IsAborted());
    aborted = true;
    EXPECT_TRUE(token.IsAborted());
    EXPECT_EQ(asked, 2);

    const CAbortToken none{std::function<bool()>()};
    EXPECT_FALSE(none.IsAborted());

    RecordingSink sink;  // aborted from its first progress call on
    sink.abortAfter = 1;
    const CAbortToken fromSink(sink);
    EXPECT_FALSE(fromSink.IsAborted());
    sink.Progress("Completed ", 5);
    EXPECT_TRUE(fromSink.IsAborted());
}

// A failure that says it is the user's abort ends the work without the source being asked; any
// other failure, or none, ends it when the source says the user has aborted by now.
TEST(CAbortTokenTest, AFailureDuringTheAbortIsTheComponentsAbort) {
    InitMessageBases();
    CPellaxException plain;
    plain.SetMessage("Orvo Server Error: something else");
    const CTransactionException abort(CTransactionCodes::kAborted);
    CPellaxException wrapping;  // an abort inside another component's failure
    wrapping.SetMessage("Orvo Server Error: Failed to get album list.");
    wrapping.AppendInner(abort);
    const CTransactionException timedOut(CTransactionCodes::kTimedOut, 20);
    const struct {
        const char* name;
        const CPellaxException* failure;
        bool aborted;  // what the source says
        bool ended;
        int asked;  // times the source is asked
    } rows[] = {
        {"no failure, no abort", nullptr, false, false, 1},
        {"no failure, the user has aborted", nullptr, true, true, 1},
        {"another failure, no abort", &plain, false, false, 1},
        {"another failure while the user has aborted", &plain, true, true, 1},
        {"a time-out while the user has aborted", &timedOut, true, true, 1},
        {"the abort itself", &abort, false, true, 0},
        {"a failure that wraps the abort", &wrapping, false, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int asked = 0;
        const CAbortToken token([&] {
            ++asked;
            return row.aborted;
        });
        EXPECT_EQ(token.EndedByAbort(row.failure), row.ended);
        EXPECT_EQ(asked, row.asked);
        std::string text;
        const int code = CodeOf<CLKExporterException>(
            [&] { token.ThrowIfAborted<CLKExporterException>(row.failure); }, &text);
        EXPECT_EQ(code, row.ended ? CLKExporterCodes::kAborted : 0);
        if (row.ended) {
            EXPECT_EQ(text, "Exporter Error: Export has been aborted.");
        }
    }
}

}  // namespace
