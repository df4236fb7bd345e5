// The built program's command line: help, command-line errors and the log file it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <regex>

#include "ExpectedHelp.h"
#include "LodkitRun.h"
#include "NonLatin.h"
#include "TempFolder.h"

namespace {

// The log files in folder.
std::vector<std::string> LogFiles(const std::string& folder) {
    std::vector<std::string> logs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("Log for ", 0) == 0) logs.push_back(entry.path().string());
    }
    return logs;
}

std::string OptionsError(const char* command) {
    return std::string("Incorrect command line options for ") + command + ".\r\n\r\n" + ExpectedHelpText();
}

TEST(CommandLineE2ETest, HelpOnlyWithQuestionMark) {
    TempFolder folder;
    LodkitResult run = RunLodkit({"-Clean", "-D", "127.0.3.1", "-?"}, folder.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, ExpectedHelpText());
    EXPECT_TRUE(LogFiles(folder.path()).empty());
}

TEST(CommandLineE2ETest, NoArgumentsPrintHelpAndLeaveABannerLog) {
    TempFolder folder;
    LodkitResult run = RunLodkit({}, folder.path());
    EXPECT_EQ(run.exitCode, 2);  // no command asked for
    EXPECT_EQ(run.out, ExpectedHelpText());
    auto logs = LogFiles(folder.path());
    ASSERT_EQ(logs.size(), 1u);
    std::string name = std::filesystem::path(logs[0]).filename().string();
    EXPECT_TRUE(std::regex_match(
        name, std::regex("Log for (Sun|Mon|Tue|Wed|Thu|Fri|Sat) [0-3][0-9] "
                         "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-2][0-9]_[0-5][0-9]_[0-6][0-9] "
                         "20[0-9][0-9]\\.txt")))
        << name;
    std::string prefix = "[01][0-9]/[0-3][0-9]/[0-9][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] : ";
    EXPECT_TRUE(std::regex_match(
        TempFolder::Read(logs[0]),
        std::regex(prefix + "Orvo Server Utilities Version 2\\.0\\.1\\.5\r\n" + prefix + "\\*{38}\r\n\r\n")))
        << TempFolder::Read(logs[0]);
}

// Run from a folder named in Cyrillic and Japanese ("Папка 日本語"), the program writes its log
// into that folder, and into no other.
TEST(CommandLineE2ETest, LogInACurrentFolderOfAnyName) {
    TempFolder outer;
    const std::string folder = outer / kNonLatin;
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    LodkitResult run = RunLodkit({"-Clean", "-D", "127.0.3.1"}, folder);
    EXPECT_EQ(run.exitCode, ExitCodeFor(run.out)) << run.out;
    EXPECT_EQ(run.out.find("LogError"), std::string::npos) << run.out;
    auto logs = LogFiles(folder);
    ASSERT_EQ(logs.size(), 1u) << run.out;
    EXPECT_NE(TempFolder::Read(logs[0]).find("Orvo Server Utilities Version 2.0.1.5"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outer.path()), {}), 1);
}

TEST(CommandLineE2ETest, IncompleteOptions) {
    const struct {
        std::vector<std::string> args;
        const char* command;
        bool log;  // whether the log was opened before the error
    } rows[] = {
        {{"-Backup", "D"}, "Backup", false},
        {{"-Restore", "E", "-S", "127.0.3.1"}, "Restore", true},
        {{"-Clean"}, "Clean", true},
        {{"-Clone", "-D", "127.0.3.2", "-Verify"}, "Clone", true},
        {{"-Verify", "-S", "127.0.3.1"}, "Verify", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        TempFolder folder;
        LodkitResult run = RunLodkit(row.args, folder.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, OptionsError(row.command));
        EXPECT_EQ(LogFiles(folder.path()).size(), row.log ? 1u : 0u);
    }
}

// A mistyped option does not become the temp folder, and the Verify it meant is not silently left
// out: the run stops with a command-line error before it connects to anything.
TEST(CommandLineE2ETest, AMistypedOptionStopsTheRun) {
    TempFolder folder;
    LodkitResult run = RunLodkit({"-Clone", "-Verfy", "-S", "127.0.3.1", "-D", "127.0.3.2"}, folder.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "Incorrect command line option '-Verfy'.\r\n\r\n" + ExpectedHelpText());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 0);
}

// Two runs one after the other, as a failed command and its retry: each leaves its own log.
TEST(CommandLineE2ETest, EachRunLeavesALogOfItsOwn) {
    TempFolder folder;
    for (int run = 0; run < 3; ++run) RunLodkit({}, folder.path());
    EXPECT_EQ(LogFiles(folder.path()).size(), 3u);
}

TEST(CommandLineE2ETest, LogThatCannotBeCreatedIsAnErrorAndTheExitCodeOne) {
    // Nobody, not even root, creates files in /proc.
    LodkitResult run = RunLodkit({"-Clean", "-D", "127.0.3.1"}, "/proc");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        std::regex_match(run.out, std::regex("ERROR LogError: Could not open file /proc/Log for [^\r\n]*"
                                             "\\.txt\\.\r\n\t[^\r\n]+\r\n")))
        << run.out;
}

}  // namespace
