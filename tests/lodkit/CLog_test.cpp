#include "output/CLog.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "FaultyDisk.h"
#include "FixedClock.h"
#include "ScopedEnv.h"
#include "SlowDisk.h"
#include "TempFolder.h"
#include "output/CLogException.h"
#include "program/LKMessageBases.h"

namespace {

TEST(CLogTest, FileNameUsesEnglishNames) {
    std::tm t = FixedTime();
    EXPECT_EQ(CLog::FileName(t), kFixedLogName);
    t.tm_wday = 0;
    t.tm_mon = 4;
    t.tm_mday = 3;
    t.tm_hour = 23;
    EXPECT_EQ(CLog::FileName(t), "Log for Sun 03 May 23_05_07 2026.txt");
}

TEST(CLogTest, LinesCarryThePrefixAndCrLf) {
    TempFolder folder;
    {
        CLog log(FixedTime);
        log.OpenLog(folder.path());
        EXPECT_EQ(log.GetPath(), folder / kFixedLogName);
        log.WriteLine("first");
        log.WriteLine("caf\xe9");  // Windows-1252 e acute
    }
    EXPECT_EQ(TempFolder::Read(folder / kFixedLogName),
              std::string(kFixedPrefix) + "first\r\n" + kFixedPrefix + "caf\xc3\xa9\r\n");
}

// A log never replaces what is at its name: an earlier run's log stays whole.
TEST(CLogTest, OpenNeverReplacesAFile) {
    InitMessageBases();
    TempFolder folder;
    TempFolder::Write(folder / "log.txt", "an earlier run's log");
    CLog log(FixedTime);
    try {
        log.OpenPath(folder / "log.txt");
        FAIL() << "no exception";
    } catch (const CLogException& e) {
        EXPECT_EQ(e.GetMessage(),
                  "LogError: Could not open file " + (folder / "log.txt") + ".\r\n\tFile exists.");
    }
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(TempFolder::Read(folder / "log.txt"), "an earlier run's log");
}

TEST(CLogTest, NumberedNamesGoBeforeTheExtension) {
    EXPECT_EQ(CLog::NumberedName(kFixedLogName, 1), kFixedLogName);
    EXPECT_EQ(CLog::NumberedName(kFixedLogName, 2), "Log for Tue 15 Dec 09_05_07 2026 (2).txt");
    EXPECT_EQ(CLog::NumberedName(kFixedLogName, 1000), "Log for Tue 15 Dec 09_05_07 2026 (1000).txt");
}

// Runs that start in the same second each get a log of their own, the first free name in turn; a
// link at a name counts as taken and is not followed.
TEST(CLogTest, ALogOfTheSameSecondTakesTheNextFreeName) {
    TempFolder folder;
    TempFolder::Write(folder / kFixedLogName, "first run");
    const std::string second = folder / CLog::NumberedName(kFixedLogName, 2);
    ASSERT_EQ(::symlink((folder / "elsewhere").c_str(), second.c_str()), 0);
    for (int number : {3, 4}) {
        SCOPED_TRACE(number);
        CLog log(FixedTime);
        log.OpenLog(folder.path());
        EXPECT_EQ(log.GetPath(), folder / CLog::NumberedName(kFixedLogName, number));
        log.WriteLine("run " + std::to_string(number));
    }
    EXPECT_EQ(TempFolder::Read(folder / kFixedLogName), "first run");
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));
    EXPECT_EQ(TempFolder::Read(folder / CLog::NumberedName(kFixedLogName, 4)),
              std::string(kFixedPrefix) + "run 4\r\n");
}

// With every name of the second taken, the log is not opened and the error names the last one tried.
TEST(CLogTest, ASecondWithEveryNameTakenFails) {
    InitMessageBases();
    TempFolder folder;
    for (int number = 1; number <= CLog::kMaxLogsPerSecond; ++number)
        TempFolder::Write(folder / CLog::NumberedName(kFixedLogName, number), "taken");
    CLog log(FixedTime);
    try {
        log.OpenLog(folder.path());
        FAIL() << "no exception";
    } catch (const CLogException& e) {
        EXPECT_EQ(e.GetMessage(), "LogError: Could not open file " +
                                      (folder / CLog::NumberedName(kFixedLogName, CLog::kMaxLogsPerSecond)) +
                                      ".\r\n\tFile exists.");
    }
    EXPECT_FALSE(log.IsOpen());
}

// A log that never opened, or whose open was refused, writes nowhere: not into the working folder
// and not into the file that refused it.
TEST(CLogTest, WriteWithoutFileDoesNothing) {
    InitMessageBases();
    TempFolder folder;
    const std::string taken = folder / "taken.txt";
    TempFolder::Write(taken, "kept");
    {
        ScopedCurrentFolder back;
        std::filesystem::current_path(folder.path());
        CLog never(FixedTime);
        EXPECT_NO_THROW(never.WriteLine("nowhere"));
        CLog refused(FixedTime);
        EXPECT_THROW(refused.OpenPath(taken), CLogException);
        EXPECT_FALSE(refused.IsOpen());
        EXPECT_NO_THROW(refused.WriteLine("nowhere"));
    }
    EXPECT_EQ(TempFolder::Read(taken), "kept");
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

// The message names the path and says why, in the words of the platform: for a drive letter that
// no variable maps, the variable to set.
TEST(CLogTest, OpenFailureNamesThePathAndWhy) {
    InitMessageBases();
    TempFolder folder;
    CLog log(FixedTime);
    ::unsetenv("LODKIT_DRIVE_Q");
    // A host path shows in the message as program text: "Папка" cannot be held, "é" can.
    const struct {
        std::string folder, shown, why;
    } rows[] = {
        {folder / "missing", folder / "missing/" + kFixedLogName, "No such file or directory."},
        {folder / "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 caf\xC3\xA9",
         folder / (std::string(5, '?') + " caf\xE9/") + kFixedLogName, "No such file or directory."},
        {"Q:\\Orvo Server Backup", std::string("Q:\\Orvo Server Backup\\") + kFixedLogName,
         "The drive Q: is not mapped to a folder. Set LODKIT_DRIVE_Q to the folder that stands for it."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        try {
            log.OpenLog(row.folder);
            FAIL() << "no exception";
        } catch (const CLogException& e) {
            EXPECT_EQ(e.GetCode(), 1);
            EXPECT_EQ(e.GetMessage(), "LogError: Could not open file " + row.shown + ".\r\n\t" + row.why);
        }
    }
}

// Writes a line into a new log at path that may not grow at all; exits 7 when its write fails with
// CLogException 2 naming the path and the line. Its message goes to standard error.
[[noreturn]] void WriteIntoAFileThatMayNotGrow(const std::string& path) {
    InitMessageBases();
    CLog log(FixedTime);
    log.OpenPath(path);
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {0, 0};
    setrlimit(RLIMIT_FSIZE, &limit);
    log.WriteLine("lost");
    try {
        log.ThrowFailure(true);
    } catch (const CLogException& e) {
        std::cerr << e.GetMessage();
        const std::string expected =
            "Log Error: Could not write to " + path + " - " + kFixedPrefix + "lost.\r\n\tFile too large.";
        std::_Exit(e.GetCode() == 2 && e.GetMessage() == expected ? 7 : 1);
    }
    std::_Exit(1);
}

// Runs in a child process because it limits the size of files the process may write.
TEST(CLogTest, WriteFailureNamesTheLine) {
    TempFolder folder;
    EXPECT_EXIT(WriteIntoAFileThatMayNotGrow(folder / "log.txt"), ::testing::ExitedWithCode(7), "");
}

// A line is in the file once the log has written and flushed what it was given, in order.
TEST(CLogTest, ALineIsInTheFileOnceWritten) {
    TempFolder folder;
    CLog log(FixedTime);
    log.OpenPath(folder / "log.txt");
    log.WriteLine("first");
    log.ThrowFailure(true);
    EXPECT_EQ(TempFolder::Read(folder / "log.txt"), std::string(kFixedPrefix) + "first\r\n");
    log.WriteLine("second");
    EXPECT_NO_THROW(log.Close());
    EXPECT_EQ(TempFolder::Read(folder / "log.txt"),
              std::string(kFixedPrefix) + "first\r\n" + kFixedPrefix + "second\r\n");
    EXPECT_FALSE(log.IsOpen());
}

// A slow disk, one that holds the file while it flushes, never holds the writer: every line is
// given while the first flush holds the disk, and is in the file once the disk lets go.
TEST(CLogTest, ASlowDiskNeverHoldsTheWriter) {
    TempFolder folder;
    SlowDisk disk;
    CLog log(FixedTime, CLogDevice{disk.Writer(), disk.Flusher()});
    log.OpenPath(folder / "log.txt");
    log.WriteLine("first");
    ASSERT_TRUE(disk.WaitUntilHeld());
    std::string expected = std::string(kFixedPrefix) + "first\r\n";
    for (int n = 0; n < 500; ++n) {
        log.WriteLine("line " + std::to_string(n));  // a write on this thread would find the disk held
        expected += kFixedPrefix + ("line " + std::to_string(n)) + "\r\n";
    }
    EXPECT_EQ(disk.HeldWrites(), 0);
    disk.Release();
    EXPECT_NO_THROW(log.Close());
    EXPECT_EQ(TempFolder::Read(folder / "log.txt"), expected);
}

// The message of a line that was not written, or not flushed: the path and the line as it reads,
// without its line end.
std::string Failure(const std::string& path, const std::string& line, const std::string& why) {
    return "Log Error: Could not write to " + path + " - " + kFixedPrefix + line + ".\r\n\t" + why + ".";
}

// On a device whose flushes fail every line is written all the same; the failure is thrown when
// asked for, once, naming the first line the failed flush covered, and every such line counts as
// one the log could not hold.
TEST(CLogTest, AFailedFlushIsThrownOnceWithTheFirstLineItCovered) {
    InitMessageBases();
    TempFolder folder;
    const std::string path = folder / "log.txt";
    FaultyDisk disk;
    disk.FailFlushes(EIO);
    CLog log(FixedTime, CLogDevice{disk.Writer(), disk.Flusher()});
    log.OpenPath(path);
    log.WriteLine("first");
    log.WriteLine("second");
    try {
        log.ThrowFailure(true);
        FAIL() << "no exception";
    } catch (const CLogException& e) {
        EXPECT_EQ(e.GetCode(), 2);
        EXPECT_EQ(e.GetMessage(), Failure(path, "first", "Input/output error"));
    }
    EXPECT_NO_THROW(log.ThrowFailure(true));  // thrown once
    EXPECT_EQ(log.GetLostLineCount(), 2u);
    log.WriteLine("third\r\n");  // a text's own line end is not shown either
    try {
        log.Close();
        FAIL() << "no exception";
    } catch (const CLogException& e) {
        EXPECT_EQ(e.GetMessage(), Failure(path, "third", "Input/output error"));
    }
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(TempFolder::Read(path), std::string(kFixedPrefix) + "first\r\n" + kFixedPrefix + "second\r\n" +
                                          kFixedPrefix + "third\r\n\r\n");
    EXPECT_EQ(log.GetLineCount(), 3u);
    EXPECT_EQ(log.GetLostLineCount(), 3u);
    EXPECT_GE(disk.Flushes(), 2);
}

// On a full disk the first line that does not fit is thrown with the reason, and a line that ends in
// a full stop is shown with that one; a line after them that fits again is written, and the log
// counts the lines it could not hold.
TEST(CLogTest, AFullDiskThrowsTheFirstLineThatDoesNotFit) {
    InitMessageBases();
    TempFolder folder;
    const std::string path = folder / "log.txt";
    const std::string first = std::string(kFixedPrefix) + "first\r\n";
    const struct {
        const char* name;
        const char* line;
        std::string shown;
    } rows[] = {
        {"a line", "second", "second."},
        {"a line with its own line end", "**************************************\r\n",
         "**************************************."},
        {"a line ending in a full stop", "Cloner: Cloning 7 of 7 'H'.", "Cloner: Cloning 7 of 7 'H'."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(path);
        FaultyDisk disk;
        disk.Room(first.size());
        CLog log(FixedTime, CLogDevice{disk.Writer(), disk.Flusher()});
        log.OpenPath(path);
        log.WriteLine("first");
        log.WriteLine(row.line);
        log.WriteLine("third");
        try {
            log.ThrowFailure(true);
            FAIL() << "no exception";
        } catch (const CLogException& e) {
            EXPECT_EQ(e.GetMessage(), "Log Error: Could not write to " + path + " - " + kFixedPrefix +
                                          row.shown + "\r\n\tNo space left on device.");
        }
        disk.Room(first.size() + 100);  // room again
        log.WriteLine("fourth");
        EXPECT_NO_THROW(log.Close());
        EXPECT_EQ(TempFolder::Read(path), first + kFixedPrefix + "fourth\r\n");
        EXPECT_EQ(log.GetLineCount(), 4u);
        EXPECT_EQ(log.GetLostLineCount(), 2u);
    }
}

}  // namespace
