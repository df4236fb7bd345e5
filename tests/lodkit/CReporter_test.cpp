/*
 * Tests CReporter: Send routes a text to the sink's info, warning or error list by type, and
 * SendFormatted first formats a component code with its inserts. RecordingSink keeps every text it
 * receives, so a test can count and compare them.
 */
#include "output/CReporter.h"

#include <gtest/gtest.h>

#include "RecordingSink.h"
#include "messages/CLKResString.h"
#include "messages/CMessageBases.h"
#include "program/LKMessageBases.h"

namespace {

// A driver's view of CReporter: formats from the cleaner's part of the table.
class Reporter : public CReporter {
  public:
    using CReporter::CReporter;
    // Formats code from the cleaner entries through res_ and hands the result to the sink under
    // type.
    void Report(int type, int code, const CResArgs& args) { SendFormatted(res_, type, code, args); }

  private:
    CLKResString res_{CMessageBases::cleaner};
};

TEST(CReporterTest, TypeChoosesTheSinkOperation) {
    const struct {
        int type;
        std::size_t infos, warnings, errors;
    } rows[] = {{1, 1, 0, 0}, {2, 0, 1, 0}, {3, 0, 0, 1}, {0, 0, 0, 1}, {4, 0, 0, 1}, {-1, 0, 0, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        RecordingSink sink;
        CReporter reporter(sink);
        reporter.Send(row.type, "text");
        EXPECT_EQ(sink.infos.size(), row.infos);
        EXPECT_EQ(sink.warnings.size(), row.warnings);
        EXPECT_EQ(sink.errors.size(), row.errors);
    }
}

TEST(CReporterTest, FormattedMessageReachesTheSink) {
    InitMessageBases();
    RecordingSink sink;
    Reporter reporter(sink);
    reporter.Report(CReporter::kInfo, 2, {"10.0.0.2"});
    reporter.Report(CReporter::kError, 6, {"gone"});
    EXPECT_EQ(sink.infos, std::vector<std::string>{"Cleaner: Conencting to 10.0.0.2."});
    // The inserted "gone" is placed as a reason on its own indented line, followed by the
    // message's full stop.
    EXPECT_EQ(sink.errors, std::vector<std::string>{"Cleaner: Failed to delete the album.\r\n\tgone."});
}

}  // namespace
