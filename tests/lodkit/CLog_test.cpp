#include "CLog.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "CLogException.h"
#include "CMessageBases.h"
#include "FixedClock.h"
#include "TempFolder.h"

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

TEST(CLogTest, OpenReplacesAnExistingFile) {
    TempFolder folder;
    TempFolder::Write(folder / "log.txt", "old contents that are longer");
    CLog log(FixedTime);
    log.OpenPath(folder / "log.txt");
    log.WriteLine("new");
    EXPECT_EQ(TempFolder::Read(folder / "log.txt"), std::string(kFixedPrefix) + "new\r\n");
}

TEST(CLogTest, WriteWithoutFileDoesNothing) {
    CLog log(FixedTime);
    EXPECT_NO_THROW(log.WriteLine("nowhere"));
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
        {folder / "missing", folder / "missing/" + kFixedLogName, "No such file or directory"},
        {folder / "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 caf\xC3\xA9",
         folder / (std::string(5, '?') + " caf\xE9/") + kFixedLogName, "No such file or directory"},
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

TEST(CLogTest, WriteFailureNamesTheLine) {
    InitMessageBases();
    CLog log(FixedTime);
    log.OpenPath("/dev/full");
    try {
        log.WriteLine("lost");
        FAIL() << "no exception";
    } catch (const CLogException& e) {
        EXPECT_EQ(e.GetCode(), 2);
        EXPECT_EQ(e.GetMessage(), std::string("Log Error: Could not write to /dev/full - ") + kFixedPrefix +
                                      "lost\r\n.\r\n\tNo space left on device");
    }
}

}  // namespace
