/*
 * Checks GWLog's level switches, line format, truncation and thread safety. Most tests use a
 * CapturedLog, a private log writing into a string stream, so output can be compared exactly; one
 * test points the library singleton at a local stream and back. The variadic Log helper packs its
 * arguments into a va_list because Write takes one.
 */
#include "GWLog.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The printf attribute makes the compiler check each format string below against its arguments.
void Log(GWLog& log, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Log(GWLog& log, int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    log.Write(level, format, args);
    va_end(args);
}

struct CapturedLog {
    GWLog log;
    std::ostringstream out;
    CapturedLog() { log.SetOutput(&out); }
};

TEST(GWLog, AllLevelsOffAtCreation) {
    CapturedLog c;
    // Levels 0 to 3 are the four the tests treat as the whole table; none of them writes until
    // options are set.
    for (int level = 0; level < 4; ++level) Log(c.log, level, "x");
    EXPECT_EQ(c.out.str(), "");
}

TEST(GWLog, LibraryLoggerWritesNothingByDefault) {
    std::ostringstream out;
    GWLog* log = GWLogSingleton::instance();
    // The singleton is pointed back at std::cerr before the check, so it holds no pointer to out
    // once this test returns.
    log->SetOutput(&out);
    GWLogMsg(GWL_Warn, "x");
    GWLogMsg(GWL_SockPkt, "%s", "y");
    log->SetOutput(&std::cerr);
    EXPECT_EQ(out.str(), "");
}

TEST(GWLog, OptionLettersAddLevels) {
    CapturedLog c;
    c.log.SetOptions("wt");
    EXPECT_TRUE(c.log.IsEnabled(GWL_Warn));
    EXPECT_TRUE(c.log.IsEnabled(GWL_SockPkt));
    EXPECT_FALSE(c.log.IsEnabled(GWL_Info));
    EXPECT_FALSE(c.log.IsEnabled(GWL_Debug));
    // Options add to what is already on: after "i" the earlier w and t stay enabled; only "none"
    // clears them, and "all" sets every level.
    c.log.SetOptions("i");
    EXPECT_TRUE(c.log.IsEnabled(GWL_Info));
    EXPECT_TRUE(c.log.IsEnabled(GWL_Warn));
    EXPECT_TRUE(c.log.IsEnabled(GWL_SockPkt));
    c.log.SetOptions("none");
    for (int level = 0; level < 4; ++level) EXPECT_FALSE(c.log.IsEnabled(level));
    c.log.SetOptions("all");
    for (int level = 0; level < 4; ++level) EXPECT_TRUE(c.log.IsEnabled(level));
}

TEST(GWLog, LineIsTimestampLevelAndMessage) {
    CapturedLog c;
    c.log.SetOptions("wt");
    Log(c.log, GWL_Warn, "RcConnection::ReceiveChars: %s %d", "overlong", 7);
    Log(c.log, GWL_Info, "hidden");
    Log(c.log, GWL_SockPkt, "pkt");
    // Expected shape is "<YYYY/MM/DD hh:mm:ss.mmm>[Level] message" plus a newline per line; the
    // Info line must be absent because "wt" leaves Info off.
    std::regex line(
        "<\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}>\\[Warn\\] RcConnection::ReceiveChars: overlong "
        "7\n"
        "<[^>]*>\\[SockPkt\\] pkt\n");
    EXPECT_TRUE(std::regex_match(c.out.str(), line)) << c.out.str();
}

TEST(GWLog, LevelsOutsideTheTableAreNeverWritten) {
    CapturedLog c;
    c.log.SetOptions("all");
    // -1 and 4 lie just outside levels 0 to 3 and stay silent even with "all".
    Log(c.log, -1, "a");
    Log(c.log, 4, "b");
    EXPECT_EQ(c.out.str(), "");
}

TEST(GWLog, OverlongMessageIsTruncatedWithNotice) {
    std::string big(3000, 'm');
    CapturedLog off;
    Log(off.log, GWL_Warn, "%s", big.c_str());
    EXPECT_EQ(off.out.str(), "");  // a disabled level is not even formatted

    CapturedLog on;
    on.log.SetOptions("w");
    Log(on.log, GWL_Warn, "%s", big.c_str());
    std::string text = on.out.str();
    const std::string notice = "truncated log message..\n";
    ASSERT_EQ(text.compare(0, notice.size(), notice), 0);
    // The notice line holds no "] ", so this finds the end of the message line's level tag; of the
    // 3000 characters, 2047 are kept.
    size_t start = text.find("] ") + 2;
    EXPECT_EQ(text.substr(start), std::string(2047, 'm') + "\n");
}

TEST(GWLog, TimestampFormat) {
    GWLog log;
    EXPECT_TRUE(std::regex_match(log.Timestamp(),
                                 std::regex("<\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}>")));
}

TEST(GWLogConcurrency, LinesOfThreadsNeverInterleave) {
    CapturedLog c;
    c.log.SetOptions("all");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&c, t] {
            // Four threads write 200 lines each; 800 lines that all match the full shape show that
            // no line was split or merged.
            for (int i = 0; i < 200; ++i) Log(c.log, GWL_Info, "thread %d line %d end", t, i);
        });
    for (auto& th : threads) th.join();
    std::istringstream in(c.out.str());
    std::string line;
    int lines = 0;
    std::regex shape("<[^>]*>\\[Info\\] thread \\d line \\d+ end");
    while (std::getline(in, line)) {
        ++lines;
        EXPECT_TRUE(std::regex_match(line, shape)) << line;
    }
    EXPECT_EQ(lines, 800);
}

}  // namespace
