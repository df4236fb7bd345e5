#include "output/CConsoleLog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <thread>

#include "DefaultSignals.h"
#include "FaultyDisk.h"
#include "FixedClock.h"
#include "TempFolder.h"
#include "output/CLogException.h"
#include "program/LKMessageBases.h"
#include "settings/CLKSettings.h"

namespace {

std::string Line(const std::string& text) {
    return kFixedPrefix + text + "\r\n";
}

const std::string kBanner =
    Line("Orvo Server Utilities Version 2.0.1.5") + Line("**************************************\r\n");

class CConsoleLogTest : public ::testing::Test {
  protected:
    void SetUp() override { InitMessageBases(); }
    std::string LogFile() const { return TempFolder::Read(folder_ / kFixedLogName); }

    TempFolder folder_;
    std::ostringstream out_;
};

TEST_F(CConsoleLogTest, MessagesOnConsoleAndInLog) {
    {
        CConsoleLog sink(out_, FixedTime);
        sink.Start(folder_.path().c_str());
        sink.Info("Cleaner: Found 3 albums.");
        sink.Warning("Verifier: Album X does not exist on b.");
        sink.Error("Cleaner: Failed to delete the album.");
        sink.Finish(true);
    }
    EXPECT_EQ(out_.str(),
              "Cleaner: Found 3 albums.\r\n"
              "WARNING Verifier: Album X does not exist on b.\r\n"
              "ERROR Cleaner: Failed to delete the album.\r\n"
              "Completed with 1 Error and and 1 Warning\r\n\r\n");
    EXPECT_EQ(LogFile(), kBanner + Line("Cleaner: Found 3 albums.") + Line("**** WARNING START ****") +
                             Line("Verifier: Album X does not exist on b.") + Line("**** WARNING END ****") +
                             Line("**** ERROR START ****") + Line("Cleaner: Failed to delete the album.") +
                             Line("**** ERROR END ****") +
                             Line("Completed with 1 Error and and 1 Warning\r\n"));
}

TEST_F(CConsoleLogTest, TextsAreNeverFormatStrings) {
    CConsoleLog sink(out_, FixedTime);
    sink.Info("100%d %s %n");
    sink.Finish(false);
    EXPECT_EQ(out_.str(), "100%d %s %n\r\n");
}

TEST_F(CConsoleLogTest, Windows1252BecomesUtf8) {
    {
        CConsoleLog sink(out_, FixedTime);
        sink.Start(folder_.path().c_str());
        sink.Info("Bj\xf6rk \x80");
        sink.Finish(false);
    }
    EXPECT_EQ(out_.str(), "Bj\xc3\xb6rk \xe2\x82\xac\r\n");
    EXPECT_EQ(LogFile(), kBanner + Line("Bj\xc3\xb6rk \xe2\x82\xac"));
}

TEST_F(CConsoleLogTest, MessagesBeforeStartGoToTheConsoleOnly) {
    CConsoleLog sink(out_, FixedTime);
    sink.Error("early");
    sink.Finish(false);
    EXPECT_EQ(out_.str(), "ERROR early\r\n");
}

TEST_F(CConsoleLogTest, PasswordsAreHiddenInTheLogOnly) {
    {
        CConsoleLog sink(out_, FixedTime);
        sink.Start(folder_.path().c_str());
        sink.HidePassword("");
        sink.HidePassword("4071");
        sink.HidePassword("40719256");
        sink.Info("Serial Number - 40719256, again 40719256; short 4071.");
        sink.Finish(false);
    }
    EXPECT_EQ(out_.str(), "Serial Number - 40719256, again 40719256; short 4071.\r\n");
    EXPECT_EQ(LogFile(), kBanner + Line("Serial Number - ********, again ********; short ********."));
}

TEST_F(CConsoleLogTest, SummaryForms) {
    const struct {
        int errors, warnings;
        const char* text;
    } rows[] = {
        {0, 0, "Completed with 0 Errors and 0 Warnings\r\n"},
        {1, 0, "Completed with 1 Error and and 0 Warnings\r\n"},
        {1, 1, "Completed with 1 Error and and 1 Warning\r\n"},
        {2, 1, "Completed with 2 Errors and and 1 Warning\r\n"},
        {3, 4, "Completed with 3 Errors and 4 Warnings\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::ostringstream out;
        {
            CConsoleLog sink(out, FixedTime);
            for (int i = 0; i < row.errors; ++i) sink.Error("e");
            for (int i = 0; i < row.warnings; ++i) sink.Warning("w");
            sink.Finish(true);
        }
        std::string console = out.str();
        std::string expected = std::string(row.text) + "\r\n";
        ASSERT_GE(console.size(), expected.size());
        EXPECT_EQ(console.substr(console.size() - expected.size()), expected);
    }
}

TEST_F(CConsoleLogTest, SummaryOnlyWhenACommandRan) {
    { CConsoleLog sink(out_, FixedTime); }  // ran counts as true until Finish says otherwise
    EXPECT_EQ(out_.str(), "Completed with 0 Errors and 0 Warnings\r\n\r\n");
    std::ostringstream quiet;
    {
        CConsoleLog sink(quiet, FixedTime);
        sink.Finish(false);
    }
    EXPECT_EQ(quiet.str(), "");
}

TEST_F(CConsoleLogTest, ProgressLine) {
    CConsoleLog sink(out_, FixedTime);
    sink.Progress("Completed ", 0);
    sink.Progress("Completed ", 0);
    sink.Progress("Completed ", 5);
    sink.Progress("Completed ", 5);
    sink.Progress("Completed ", 101);
    sink.Progress("Completed ", 100);
    sink.Progress("Completed ", -1);
    sink.Finish(false);
    const std::string blanks(29, ' ');
    EXPECT_EQ(out_.str(),
              "\rCompleted 05%\rCompleted " + blanks + "\r\rCompleted 100%\rCompleted " + blanks + "\r");
}

// A short secret is hidden in the message that inserts it (the one right after its
// registration), and there only where it stands whole: never inside a word, nor elsewhere.
TEST_F(CConsoleLogTest, AShortSecretIsHiddenOnlyWhereItIsInserted) {
    {
        CConsoleLog sink(out_, FixedTime);
        sink.Start(folder_.path().c_str());
        sink.HidePassword("12");
        sink.HidePassword("S");
        sink.Info("Exporter: Connected to Orvo Server : Serial Number - S.");
        sink.Info("Found 12 albums, 120 tracks; S");
        sink.HidePassword("12");
        sink.Info("Backup: The serial number used is shown below.\r\n\r\n12");
        sink.Finish(false);
    }
    EXPECT_EQ(LogFile(), kBanner + Line("Exporter: Connected to Orvo Server : Serial Number - ********.") +
                             Line("Found 12 albums, 120 tracks; S") +
                             Line("Backup: The serial number used is shown below.\r\n\r\n********"));
}

// A server's text cannot set the terminal's title or colours, nor go back to the start of a line
// to overwrite it: its control bytes are shown as codes, on the console and in the log alike.
TEST_F(CConsoleLogTest, ControlBytesOfATextAreShownAsCodes) {
    {
        CConsoleLog sink(out_, FixedTime);
        sink.Start(folder_.path().c_str());
        sink.Info("Album '\x1b]0;owned\x07\x1b[31mred' \rCompleted\x7f");
        sink.Error("Failed.\r\n\tinner");  // the program's own line end and tab stay
        sink.Finish(false);
    }
    EXPECT_EQ(out_.str(),
              "Album '\\x1B]0;owned\\x07\\x1B[31mred' \\x0DCompleted\\x7F\r\n"
              "ERROR Failed.\r\n\tinner\r\n");
    EXPECT_EQ(LogFile(), kBanner + Line("Album '\\x1B]0;owned\\x07\\x1B[31mred' \\x0DCompleted\\x7F") +
                             Line("**** ERROR START ****") + Line("Failed.\r\n\tinner") +
                             Line("**** ERROR END ****"));
}

// A file's hundred steps, given at once, rewrite the line far fewer times, but its last
// percentage is shown before the line ends.
TEST_F(CConsoleLogTest, TheProgressLineIsRewrittenAtMostEveryTenthOfASecond) {
    CConsoleLog sink(out_, FixedTime);
    for (int percent = 1; percent <= 64; ++percent) sink.Progress("Completed ", percent);
    sink.Progress("Completed ", 101);
    for (int percent = 1; percent <= 100; ++percent) sink.Progress("Completed ", percent);
    sink.Progress("Completed ", 101);
    sink.Finish(false);
    const std::string out = out_.str();
    std::size_t rewrites = 0;
    for (std::size_t at = out.find("%"); at != std::string::npos; at = out.find("%", at + 1)) ++rewrites;
    EXPECT_LT(rewrites, 20u) << out;
    const std::string blanks(29, ' ');
    EXPECT_NE(out.find("\rCompleted 64%\rCompleted " + blanks + "\r"), std::string::npos) << out;
    EXPECT_NE(out.find("\rCompleted 100%\rCompleted " + blanks + "\r"), std::string::npos) << out;
    EXPECT_EQ(out.rfind("\rCompleted 01%", 0), 0u) << out;  // the first step shows at once
}

// A message while a progress line is open (a transfer that failed) ends that line first, with its
// last percentage, so the message starts a line of its own.
TEST_F(CConsoleLogTest, AMessageEndsAnOpenProgressLine) {
    CConsoleLog sink(out_, FixedTime);
    sink.Progress("Completed ", 10);
    sink.Progress("Completed ", 64);
    sink.Error("Transfer failed.");
    sink.Progress("Completed ", 101);  // the engine's own end: nothing more to end
    sink.Finish(false);
    const std::string blanks(29, ' ');
    EXPECT_EQ(out_.str(),
              "\rCompleted 10%\rCompleted 64%\rCompleted " + blanks + "\rERROR Transfer failed.\r\n");
}

TEST_F(CConsoleLogTest, LogFileThatCannotBeOpenedThrows) {
    CConsoleLog sink(out_, FixedTime);
    std::string missing = folder_ / "missing";
    EXPECT_THROW(sink.Start(missing.c_str()), CLogException);
    sink.Info("still shown");
    sink.Finish(false);
    EXPECT_EQ(out_.str(), "still shown\r\n");
}

// The console's report of the log's failure at line, for the log in folder.
std::string LogFailure(const std::string& folder, const std::string& line, const std::string& why) {
    return "Log Error: Could not write to " + folder + "/" + kFixedLogName + " - " + kFixedPrefix + line +
           ".\r\n\t" + why + ".\r\n";
}

// The console's closing count of the lines the log in folder could not hold.
std::string LinesLost(const std::string& folder, int lost, int lines) {
    return "Log Error: " + folder + "/" + kFixedLogName + " could not hold " + std::to_string(lost) + " of " +
           std::to_string(lines) + " lines.\r\n";
}

// The console with the one report of the log's failure at line taken out; fails the test when it
// is missing or shown before the first message (a failure is found behind the run, so any later).
std::string WithoutTheReport(std::string console, const std::string& report,
                             const std::string& firstMessage) {
    const std::size_t at = console.find(report);
    EXPECT_NE(at, std::string::npos) << console;
    if (at == std::string::npos) return console;
    EXPECT_GE(at, firstMessage.size()) << console;
    console.erase(at, report.size());
    EXPECT_EQ(console.find("Log Error: Could not write"), std::string::npos) << console;  // once
    return console;
}

// A log that fills its disk after the banner: the first line that does not fit is shown on the
// console once, as an Error the summary counts; every later line is still tried, and the end says
// how many lines the log could not hold.
TEST_F(CConsoleLogTest, AFullLogIsShownOnceAndCountsAsAnError) {
    FaultyDisk disk;
    disk.Room(kBanner.size());
    {
        CConsoleLog sink(out_, FixedTime, CLogDevice{disk.Writer(), disk.Flusher()});
        sink.Start(folder_.path().c_str());
        sink.Error("lost");
        sink.Warning("also lost");
        sink.Info("next");
        sink.Finish(true);
        sink.Close();
        EXPECT_EQ(sink.GetErrorCount(), 2);
    }
    EXPECT_EQ(WithoutTheReport(out_.str(),
                               LogFailure(folder_.path(), "**** ERROR START ****", "No space left on device"),
                               "ERROR lost\r\n"),
              "ERROR lost\r\nWARNING also lost\r\nnext\r\n"
              "Completed with 2 Errors and and 1 Warning\r\n\r\n" +
                  LinesLost(folder_.path(), 8, 10));
    EXPECT_EQ(LogFile(), kBanner);
}

// A log whose flushes all fail still gets every line of every message; the failure is shown
// once, after a message (here the first, or a later one: the flush runs behind), naming the
// first line it covered, and counts as an Error.
TEST_F(CConsoleLogTest, WhenFlushesFailEveryLineOfEveryMessageIsLogged) {
    FaultyDisk disk;
    disk.FailFlushes(EIO);
    {
        CConsoleLog sink(out_, FixedTime, CLogDevice{disk.Writer(), disk.Flusher()});
        sink.Start(folder_.path().c_str());
        sink.Error("Cloner Error: Failed to clone the album.");
        sink.Warning("Exporter: Album 'A' already exists. It will not be exported.");
        sink.Info("next");
        sink.Finish(true);
    }  // the destructor closes
    EXPECT_EQ(WithoutTheReport(
                  out_.str(),
                  LogFailure(folder_.path(), "Orvo Server Utilities Version 2.0.1.5", "Input/output error"),
                  "ERROR Cloner Error: Failed to clone the album.\r\n"),
              "ERROR Cloner Error: Failed to clone the album.\r\n"
              "WARNING Exporter: Album 'A' already exists. It will not be exported.\r\n"
              "next\r\n"
              "Completed with 2 Errors and and 1 Warning\r\n\r\n" +
                  LinesLost(folder_.path(), 10, 10));
    EXPECT_EQ(LogFile(), kBanner + Line("**** ERROR START ****") +
                             Line("Cloner Error: Failed to clone the album.") + Line("**** ERROR END ****") +
                             Line("**** WARNING START ****") +
                             Line("Exporter: Album 'A' already exists. It will not be exported.") +
                             Line("**** WARNING END ****") + Line("next") +
                             Line("Completed with 2 Errors and and 1 Warning\r\n"));
}

// A line that cannot be written is shown in the one form ("Log Error:", counted as an Error), the
// banner's too, and the start goes on; the report of a line that ends in a full stop ends in that one.
TEST_F(CConsoleLogTest, ALineThatCannotBeWrittenIsShownInOneFormTheBannerToo) {
    const std::string line = "Cloner: Cloning 7 of 7 'H'.";
    const struct {
        const char* name;
        std::size_t room;
        std::string report;  // the console's report of the first line lost
        int lost;
    } rows[] = {
        {"the banner", 0,
         LogFailure(folder_.path(), "Orvo Server Utilities Version 2.0.1.5", "No space left on device"), 3},
        {"a line ending in a full stop", kBanner.size(),
         "Log Error: Could not write to " + folder_ / kFixedLogName + " - " + kFixedPrefix + line +
             "\r\n\tNo space left on device.\r\n",
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(folder_ / kFixedLogName);
        out_.str("");
        FaultyDisk disk;
        disk.Room(row.room);
        CConsoleLog sink(out_, FixedTime, CLogDevice{disk.Writer(), disk.Flusher()});
        EXPECT_NO_THROW(sink.Start(folder_.path().c_str()));
        sink.Info(line);
        sink.Finish(false);
        sink.Close();
        EXPECT_EQ(sink.GetErrorCount(), 1);
        EXPECT_EQ(WithoutTheReport(out_.str(), row.report, ""),
                  line + "\r\n" + LinesLost(folder_.path(), row.lost, 3));
    }
}

// A console that notes, as the summary reaches it, whether the log's disk had let the summary's
// own line through by then.
class SummaryWatch : public std::streambuf {
  public:
    explicit SummaryWatch(const std::atomic<bool>& released) : released_(released) {}
    // Whether the summary was shown, and whether only after the disk let go.
    bool shown = false, afterRelease = false;

  protected:
    std::streamsize xsputn(const char* text, std::streamsize n) override {
        if (std::string(text, static_cast<std::size_t>(n)).find("Completed with") != std::string::npos) {
            shown = true;
            afterRelease = released_.load();
        }
        return n;
    }
    int overflow(int c) override { return c; }

  private:
    const std::atomic<bool>& released_;
};

// The run's end is shown once its every line is on disk: the summary reaches the console only
// after the log's write of the summary's own line, which the disk holds a while, has ended.
TEST_F(CConsoleLogTest, TheSummaryIsShownAfterItsOwnLineIsOnDisk) {
    std::atomic<bool> released{false};
    std::mutex mutex;
    std::condition_variable changed;
    // Holds the write of the summary's line until released.
    CLogDevice device;
    device.write = [&](platform::File& file, const std::string& bytes, std::size_t* put) {
        if (bytes.find("Completed with") != std::string::npos) {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return released.load(); });
        }
        return file.Write(bytes.data(), bytes.size(), put);
    };
    SummaryWatch watch(released);
    std::ostream console(&watch);
    std::thread releaser;
    {
        CConsoleLog sink(console, FixedTime, device);
        sink.Start(folder_.path().c_str());
        sink.Info("Cleaner: Found 3 albums.");
        sink.Finish(true);
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
            changed.notify_all();
        });
        sink.Close();
    }
    releaser.join();
    EXPECT_TRUE(watch.shown);
    EXPECT_TRUE(watch.afterRelease);
    EXPECT_EQ(LogFile(), kBanner + Line("Cleaner: Found 3 albums.") +
                             Line("Completed with 0 Errors and 0 Warnings\r\n"));
}

// The abort flag is process-wide and never goes back, so the signal tests run in child processes.
using CConsoleLogDeathTest = CConsoleLogTest;

TEST_F(CConsoleLogDeathTest, InterruptSetsTheAbortFlag) {
    EXPECT_EXIT(
        {
            DefaultControlSignals();
            CConsoleLog sink(out_, FixedTime);
            bool before = sink.IsAborted();
            sink.Start(folder_.path().c_str());
            std::raise(SIGINT);
            std::_Exit(!before && sink.IsAborted() ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST_F(CConsoleLogDeathTest, SecondSignalEndsTheProgramAtOnce) {
    EXPECT_EXIT(
        {
            DefaultControlSignals();
            CConsoleLog sink(out_, FixedTime);
            sink.Start(folder_.path().c_str());
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

// A hang-up ignored when the handler is installed (nohup) stays ignored: it aborts nothing, and the
// first other signal, which aborts, gives it no default action that a later one would die of.
TEST_F(CConsoleLogDeathTest, AnIgnoredSignalStaysIgnored) {
    EXPECT_EXIT(
        {
            DefaultControlSignals();
            std::signal(SIGHUP, SIG_IGN);
            CConsoleLog sink(out_, FixedTime);
            sink.Start(folder_.path().c_str());
            std::raise(SIGHUP);
            const bool before = sink.IsAborted();
            std::raise(SIGINT);
            std::raise(SIGHUP);
            std::_Exit(!before && sink.IsAborted() ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST_F(CConsoleLogDeathTest, SessionEndLeavesTheRunTheConsoleWait) {
    CLKSettings::Get().consoleWaitMs = 1000;
    EXPECT_EXIT(
        {
            DefaultControlSignals();
            CConsoleLog sink(out_, FixedTime);
            sink.Start(folder_.path().c_str());
            std::raise(SIGTERM);
            for (int i = 0; i < 100; ++i) usleep(50000);  // longer than the wait
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGALRM), "");
    EXPECT_EXIT(
        {
            DefaultControlSignals();
            CConsoleLog sink(out_, FixedTime);
            sink.Start(folder_.path().c_str());
            std::raise(SIGHUP);
            sink.Finish(true);                           // the run ended in time
            for (int i = 0; i < 30; ++i) usleep(50000);  // past the wait
            std::_Exit(sink.IsAborted() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    CLKSettings::Get().consoleWaitMs = CLKSettings().consoleWaitMs;
}

// A signal that arrives while standard output is blocked (a pipe to less or tee that reads slowly)
// costs no console line: the lines after it, the summary included, all arrive.
TEST_F(CConsoleLogTest, ASignalWhileTheConsoleIsBlockedLosesNoLine) {
    const int kLines = 1000;  // 100 KB, more than the pipe holds
    const std::string padding(90, '.');
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        DefaultControlSignals();
        {
            CConsoleLog sink;  // the program's console: standard output
            sink.Start(folder_.path().c_str());
            for (int i = 0; i < kLines; ++i) sink.Info("line " + std::to_string(i) + padding);
            sink.Finish(true);
        }
        std::_Exit(0);
    }
    close(fds[1]);
    // A slow reader (25 KB/s, slower than the child writes) keeps the child's console writes
    // waiting for room; the signal comes once the pipe has been full for a while.
    std::string got;
    char chunk[512];
    for (int reads = 0;; ++reads) {
        if (reads == 50) kill(child, SIGINT);
        if (reads < 60) usleep(20000);
        pollfd p = {fds[0], POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0) break;  // bounded: a stuck child fails the test
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0) break;
        got.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string expected;
    for (int i = 0; i < kLines; ++i) expected += "line " + std::to_string(i) + padding + "\r\n";
    expected += "Completed with 0 Errors and 0 Warnings\r\n\r\n";
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

// The handlers restart interrupted system calls.
TEST_F(CConsoleLogDeathTest, ControlHandlersRestartInterruptedCalls) {
    EXPECT_EXIT(
        {
            DefaultControlSignals();
            CConsoleLog sink(out_, FixedTime);
            sink.Start(folder_.path().c_str());
            int restarting = 0;
            for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
                struct sigaction current = {};
                if (sigaction(sig, nullptr, &current) == 0 && (current.sa_flags & SA_RESTART)) ++restarting;
            }
            sink.Finish(false);
            std::_Exit(restarting == 4 ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

}  // namespace
