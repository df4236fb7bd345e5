/*
 * Tests CTransferForwarder, which turns one transfer event on a file object into a "Completed "
 * progress line on a sink and answers whether the transfer goes on. Each row sets a file's size
 * and bytes left through CountsOnly, calls onEvent once, and checks the answer, the single
 * progress line or its absence, and that CFileObjectRef's TransferPercent agrees with that line.
 * The second test drives the forwarder through its COutputSink face, where only Progress and
 * IsAborted reach the wrapped sink.
 */
#include "connection/CTransferProgress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "FileObject.h"
#include "RecordingSink.h"
#include "connection/CFileObjectRef.h"
#include "connection/CTransferForwarder.h"

namespace {

// A transfer object whose counts a test sets; it opens no file and moves nothing.
class CountsOnly : public orvo::FileObject {
  public:
    // The base is given no name, and the counts are set directly afterwards so that each row alone
    // fixes the share moved.
    CountsOnly(uint32_t size, uint32_t left) : FileObject("", size, &orvo::defaultTransferController, true) {
        fileSize = size;
        bytesLeft = left;
    }
    bool doData() override { return true; }
};

TEST(CTransferProgress, ShowsThePercentDoneAndStopsWhenTold) {
    struct Row {
        const char* name;
        bool hasFile;
        uint32_t size, left;
        bool event, aborted;
        std::optional<int> shown;  // the progress line's percentage; none: no line
        bool goOn;
    };
    // The rows expect any part of a percent to round up: 1 byte moved of 1000 shows 1, 999 moved
    // shows 100, and 1 byte of four billion still shows 1.
    const Row rows[] = {
        {"start of a 1000-byte file", true, 1000, 1000, true, false, 0, true},
        {"999 bytes left", true, 1000, 999, true, false, 1, true},
        {"half done", true, 1000, 500, true, false, 50, true},
        {"1 byte left", true, 1000, 1, true, false, 100, true},
        {"all moved", true, 1000, 0, true, false, 100, true},
        {"an empty file", true, 0, 0, true, false, 0, true},
        {"no file object", false, 0, 0, true, false, 0, true},
        {"counts past 32-bit products", true, 4000000000u, 3999999999u, true, false, 1, true},
        {"a wait ran out", true, 1000, 500, false, false, std::nullopt, false},
        {"the user aborted", true, 1000, 400, true, true, 60, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingSink sink;
        sink.abortAfter = row.aborted ? 0 : -1;
        CTransferForwarder progress(&sink, "Completed ");
        CountsOnly file(row.size, row.left);
        orvo::FileObject* object = row.hasFile ? &file : nullptr;
        // When the user has aborted, the progress line is still sent but the transfer stops; a
        // failed event sends no line at all.
        EXPECT_EQ(progress.onEvent(row.event, object, true), row.goOn);
        if (row.shown) {
            ASSERT_EQ(sink.progress.size(), 1u);
            EXPECT_EQ(sink.progress[0], std::make_pair(std::string("Completed "), *row.shown));
            EXPECT_EQ(CFileObjectRef(object).TransferPercent(), static_cast<uint32_t>(*row.shown));
        } else {
            EXPECT_TRUE(sink.progress.empty());
        }
    }
}

TEST(CTransferForwarder, PassesOnlyProgressAndAbortToTheSink) {
    RecordingSink sink;
    CTransferForwarder forwarder(&sink, "Completed ");
    COutputSink& asSink = forwarder;
    asSink.Start(nullptr);
    asSink.Info("info");
    asSink.Warning("warning");
    asSink.Error("error");
    asSink.Progress("label", 42);
    EXPECT_TRUE(sink.infos.empty());
    EXPECT_TRUE(sink.warnings.empty());
    EXPECT_TRUE(sink.errors.empty());
    ASSERT_EQ(sink.progress.size(), 1u);
    EXPECT_EQ(sink.progress[0], std::make_pair(std::string("label"), 42));
    EXPECT_FALSE(asSink.IsAborted());
    sink.abortAfter = 1;
    EXPECT_TRUE(asSink.IsAborted());
}

}  // namespace
