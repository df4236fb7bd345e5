/*
 * Runs the command-line front end through RunCommands with FakeDrivers, which records each driver
 * call, and checks the console output, the log file, the order of driver calls and the exit code.
 * The fixture moves into its own TempFolder for each test, so the log, named through the fixed
 * clock, lands there and can be read back; the expected help text is installed for the same span.
 * FakeDrivers turns each call into one line and can fail a command chosen by the call's first
 * word, which shows which commands ran and where a failure stops the run. One test runs the real
 * drivers against a simulator, and the last checks the process start-up against a console pipe
 * that nobody reads.
 */
#include "program/LKProgram.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

#include "ConsoleStream.h"
#include "ExpectedHelp.h"
#include "FixedClock.h"
#include "NonLatin.h"
#include "SimFixture.h"
#include "TempFolder.h"
#include "engines/CLKImporterException.h"
#include "output/CLog.h"

namespace {

// Joins with commas and no trailing separator, so {"b", "c"} gives "b,c" and an empty list gives
// "".
std::string Join(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& w : words) text += (text.empty() ? "" : ",") + w;
    return text;
}

// Records each driver call as one line; a command named in throws_ fails in the way given.
class FakeDrivers : public CLKCommandDrivers {
  public:
    // How Called makes a command fail. Pellax throws an importer exception, Std throws a standard
    // exception, Unfinished marks the sink unfinished and then reports like Messages, and Messages
    // emits a warning and an info line without throwing.
    enum class Failure { Pellax, Std, Messages, Unfinished };
    // Every driver call so far, including those that then throw, in the order the program made
    // them.
    std::vector<std::string> calls;
    // Keyed by the first word of the call line, so "Clone" fails Clone without failing CheckClone.
    std::map<std::string, Failure> throws_;
    bool noTempFolder = false;  // CheckClone answers that the clone's temp folder cannot be made

    void Backup(COutputSink& sink, const std::string& source,
                const std::vector<std::string>& drives) override {
        Called(sink, "Backup " + source + " " + Join(drives));
    }
    void Restore(COutputSink& sink, bool decrypt, const std::string& backupDrive,
                 const std::string& destination, const std::string& password,
                 const std::string& restoreDrive) override {
        Called(sink, "Restore " + std::to_string(decrypt) + " " + backupDrive + " " + destination + " [" +
                         password + "] [" + restoreDrive + "]");
    }
    void Clean(COutputSink& sink, const std::vector<std::string>& destinations) override {
        Called(sink, "Clean " + Join(destinations));
    }
    void Clone(COutputSink& sink, const std::string& tempPath, const std::string& source,
               const std::vector<std::string>& destinations, bool noDuplicates) override {
        Called(sink, "Clone [" + tempPath + "] " + source + " " + Join(destinations) + " " +
                         std::to_string(noDuplicates));
    }
    void Verify(COutputSink& sink, const std::string& source,
                const std::vector<std::string>& destinations) override {
        Called(sink, "Verify " + source + " " + Join(destinations));
    }
    // Reports the error through the sink and returns false, which is what makes the program run
    // nothing further.
    bool CheckClone(COutputSink& sink, const std::string& tempPath, const std::string& source,
                    const std::vector<std::string>& destinations) override {
        Called(sink, "CheckClone [" + tempPath + "] " + source + " " + Join(destinations));
        if (noTempFolder) sink.Error("no temp folder");
        return !noTempFolder;
    }

  private:
    // The call is recorded before any failure, so a command that throws still shows in calls.
    void Called(COutputSink& sink, const std::string& call) {
        calls.push_back(call);
        // The command name is everything before the first space, so "Clone [] a b 0" looks up
        // "Clone".
        std::string command = call.substr(0, call.find(' '));
        auto it = throws_.find(command);
        if (it == throws_.end()) return;
        if (it->second == Failure::Pellax) throw CLKImporterException(1);
        if (it->second == Failure::Std) throw std::runtime_error("out of memory");
        if (it->second == Failure::Unfinished) sink.MarkUnfinished();
        sink.Warning(command + " warns");
        sink.Info(call);
    }
};

// Each test runs in the folder_ TempFolder as its current folder, and the log goes into the
// current folder.
class LKProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // RunCommands and OptionsError both print this text, so each expected output can be built
        // from ExpectedHelpText.
        CLKOptions::SetHelpText(ExpectedHelpText());
        // Saves the folder the test started in, so TearDown can return there before folder_ is
        // destroyed.
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir(folder_.path().c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(cwd_), 0);
        CLKOptions::SetHelpText(std::string());
    }

    // Runs the command line; returns standard output, and the exit code in lastCode_.
    std::string Run(std::vector<std::string> args) { return Run(std::move(args), drivers_); }
    // argv[0] is "lodkit" as a real process would pass it. The argv pointers point into args,
    // which lives until the function returns. FixedTime gives every run the same time, so the log
    // name is kFixedLogName.
    std::string Run(std::vector<std::string> args, CLKCommandDrivers& drivers) {
        args.insert(args.begin(), "lodkit");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        CLKOptions options;
        options.Build(static_cast<int>(argv.size()), argv.data());
        std::ostringstream out;
        lastCode_ = RunCommands(options, drivers, out, FixedTime);
        return out.str();
    }
    // A log whose read comes back empty counts as absent here.
    bool LogExists() const { return !TempFolder::Read(folder_ / kFixedLogName).empty(); }
    std::string Log() const { return TempFolder::Read(folder_ / kFixedLogName); }

    TempFolder folder_;
    char cwd_[4096];
    FakeDrivers drivers_;
    // Stays -1 until the first Run, so a test that never runs leaves a value no exit code can
    // take.
    int lastCode_ = -1;
};

// The summary after a run with nothing reported; the console uses CRLF line ends and ends with a
// blank line.
const std::string kNoErrors = "Completed with 0 Errors and 0 Warnings\r\n\r\n";

// The error names the command whose options are incomplete, then a blank line, then the full help
// text.
std::string OptionsError(const char* command) {
    return std::string("Incorrect command line options for ") + command + ".\r\n\r\n" + ExpectedHelpText();
}

// With no arguments the run prints the help and runs nothing, yet it still writes a log that holds
// only the banner lines, each with the fixed time prefix.
TEST_F(LKProgramTest, NoArgumentsPrintTheHelpAndLeaveABannerOnlyLog) {
    EXPECT_EQ(Run({}), ExpectedHelpText());
    EXPECT_TRUE(drivers_.calls.empty());
    EXPECT_EQ(Log(), std::string(kFixedPrefix) + "Orvo Server Utilities Version 2.0.1.5\r\n" + kFixedPrefix +
                         "**************************************\r\n\r\n");
}

TEST_F(LKProgramTest, LogGoesIntoTheCurrentFolderWhateverItsName) {
    // The folders are made one after another inside folder_, and the log is written inside the
    // named folder, so folder_ holds 1 entry after the first run and 2 after the second.
    for (const char* name : {"caf\xc3\xa9", kNonLatin}) {  // UTF-8 on disk
        SCOPED_TRACE(name);
        std::string folder = folder_ / name;
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        EXPECT_EQ(Run({}), ExpectedHelpText());
        EXPECT_FALSE(TempFolder::Read(folder + "/" + kFixedLogName).empty());
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}),
                  1 + (name == kNonLatin));
    }
}

// Folders named on the command line reach the commands as the folders they name; only a drive path
// (Windows-form text) and the password (the key's bytes) become Windows-1252.
TEST_F(LKProgramTest, CommandLineFoldersKeepTheirBytes) {
    // A host path with non-Latin bytes has to reach Clone unchanged.
    const std::string host = std::string("/tmp/") + kNonLatin;
    EXPECT_EQ(Run({"-Clone", host, "-S", "a", "-D", "b"}), kNoErrors);
    // A drive-letter path is drive text, so its two-byte UTF-8 sequence reaches Clone as one
    // Windows-1252 byte, as the second expected call shows.
    EXPECT_EQ(Run({"-Clone", "C:\\T\xc3\xa9mp", "-S", "a", "-D", "b"}), kNoErrors);
    // The password is converted in the same way, but the restore drive keeps its bytes. The
    // leading "1" in the expected call is decrypt, which is on unless -NoDecrypt is given.
    EXPECT_EQ(
        Run({"-Restore", "E", "-D", "b", "-RestoreDrive", kNonLatin, "-RestorePassword", "p\xc3\xa4ss"}),
        kNoErrors);
    EXPECT_EQ(drivers_.calls,
              (std::vector<std::string>{"Clone [" + host + "] a b 0", "Clone [C:\\T\xe9mp] a b 0",
                                        "Restore 1 E b [p\xe4ss] [" + std::string(kNonLatin) + "]"}));
}

// Clean is named first, yet CheckClone runs before it, and the three calls together end in one
// summary.
TEST_F(LKProgramTest, CleanThenCloneWithOneSummary) {
    EXPECT_EQ(Run({"-Clean", "-Clone", "-S", "a", "-D", "b", "c"}), kNoErrors);
    EXPECT_EQ(drivers_.calls,
              (std::vector<std::string>{"CheckClone [] a b,c", "Clean b,c", "Clone [] a b,c 0"}));
    EXPECT_TRUE(LogExists());
}

// The clone's check that no destination is its source comes before a Clean deletes anything on them;
// a Clean or Clone alone needs none of it (the clone checks itself).
TEST_F(LKProgramTest, ACleanBeforeACloneWaitsForTheClonesCheck) {
    // The check fails before Clean, so Clean never touches a destination that is also the source.
    drivers_.throws_["CheckClone"] = FakeDrivers::Failure::Pellax;
    EXPECT_EQ(Run({"-Clean", "-Clone", "-S", "a", "-D", "a"}),
              "ERROR Importer Error: Import has been aborted.\r\n");
    EXPECT_EQ(drivers_.calls, std::vector<std::string>{"CheckClone [] a a"});
    drivers_.calls.clear();
    // When run alone, neither command calls CheckClone.
    Run({"-Clone", "-S", "a", "-D", "b"});
    Run({"-Clean", "-S", "a", "-D", "b"});
    EXPECT_EQ(drivers_.calls, (std::vector<std::string>{"Clone [] a b 0", "Clean b"}));
}

// A clone whose temp folder cannot be made runs nothing, the Clean before it included.
TEST_F(LKProgramTest, ACloneWithoutItsTempFolderRunsNoCommand) {
    // Both -Clean and -Verify are requested, but only the check runs; rfind from position 0 tests
    // that the output begins with the error line.
    drivers_.noTempFolder = true;
    const std::string out = Run({"-Clean", "-Clone", "Q", "-Verify", "-S", "a", "-D", "b"});
    EXPECT_EQ(drivers_.calls, std::vector<std::string>{"CheckClone [Q] a b"});
    EXPECT_EQ(out.rfind("ERROR no temp folder\r\n", 0), 0u) << out;
    EXPECT_EQ(lastCode_, kExitErrors);
}

// The call order is fixed whatever the order on the command line: the check, then Clean, Clone and
// Verify. -NoCuratorDuplicates becomes the trailing 1 of the Clone call.
TEST_F(LKProgramTest, AllThreeInTheirOrder) {
    EXPECT_EQ(Run({"-Verify", "-Clone", "C:\\Temp", "-NoCuratorDuplicates", "-Clean", "-S", "a", "-D", "b"}),
              kNoErrors);
    EXPECT_EQ(drivers_.calls, (std::vector<std::string>{"CheckClone [C:\\Temp] a b", "Clean b",
                                                        "Clone [C:\\Temp] a b 1", "Verify a b"}));
}

TEST_F(LKProgramTest, IncompleteOptionsPrintTheErrorAndTheHelp) {
    // Both Clone and Verify lack -S, and only Clone's error is shown.
    EXPECT_EQ(Run({"-Clone", "-D", "b", "-Verify"}), OptionsError("Clone"));
    EXPECT_TRUE(drivers_.calls.empty());
}

// A mistyped option is a command-line error before anything runs: no command, no log, exit 2.
TEST_F(LKProgramTest, AnUnknownOptionIsACommandLineError) {
    // The unknown option is quoted as typed. Non-printing bytes in it are shown as \x escapes, as
    // the last row's expected text shows.
    const struct {
        std::vector<std::string> args;
        std::string shown;
    } rows[] = {
        {{"-Clone", "-Verfy", "-S", "a", "-D", "b"}, "-Verfy"},
        {{"-Clone", "-S", "a", "-D", "b", "-NoCuratorDuplicate"}, "-NoCuratorDuplicate"},
        {{"-Backup", "D", "-S", "a", "-x"}, "-x"},
        {{"-Clean", "-D", "b", "-\x1b[2J\r\n"}, "-\\x1B[2J\\x0D\\x0A"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(Run(row.args),
                  "Incorrect command line option '" + row.shown + "'.\r\n\r\n" + ExpectedHelpText());
        // Exit code 2, and no log is written, unlike an incomplete option
        // (RestoreWithoutDestinations), which is found after the log is opened.
        EXPECT_EQ(lastCode_, kExitCommandLine);
        EXPECT_TRUE(drivers_.calls.empty());
        EXPECT_FALSE(LogExists());
    }
}

// The value after -RestorePassword is taken as the password even though it begins with a hyphen.
TEST_F(LKProgramTest, APasswordMayBeginWithAHyphen) {
    EXPECT_EQ(Run({"-Restore", "E", "-D", "b", "-RestorePassword", "-x1"}), kNoErrors);
    EXPECT_EQ(drivers_.calls, std::vector<std::string>{"Restore 1 E b [-x1] []"});
}

// Every requested command's options are checked before the first runs: a Clean does not delete
// before a later command is found incomplete, and exit code 2 means that nothing ran.
TEST_F(LKProgramTest, ACommandLineErrorRunsNothing) {
    // The error shown belongs to the first incomplete command in the fixed order Clean, Clone,
    // Verify, not in the order the options were typed. In the third row Clean lacks -D, so its
    // error comes before Clone's and Verify's.
    const struct {
        std::vector<std::string> args;
        const char* command;  // whose error is shown
    } rows[] = {
        {{"-Clean", "-Clone", "-D", "b"}, "Clone"},
        {{"-D", "b", "-Clean", "-Verify"}, "Verify"},
        {{"-Clean", "-Clone", "-Verify", "-S", "a"}, "Clean"},
        {{"-Clone", "-Verify", "-D", "b"}, "Clone"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Join(row.args));
        EXPECT_EQ(Run(row.args), OptionsError(row.command));
        EXPECT_EQ(lastCode_, kExitCommandLine);
        EXPECT_TRUE(drivers_.calls.empty()) << Join(drivers_.calls);
    }
}

// An option is an argument of its own: a folder whose name holds an option's name is that folder,
// and the argument after -RestorePassword is the password whatever it holds.
TEST_F(LKProgramTest, AnOptionsNameInsideAValueRunsNothingElse) {
    // Each row must produce exactly one call, so an option name inside a value has started no
    // command of its own.
    const struct {
        std::vector<std::string> args;
        std::string call;
    } rows[] = {
        {{"-S", "s", "-D", "d", "-Clone", "/data/my -clean folder"}, "Clone [/data/my -clean folder] s d 0"},
        {{"-S", "s", "-D", "d", "-Clone", "/data/x -backup E"}, "Clone [/data/x -backup E] s d 0"},
        {{"-S", "s", "-D", "d", "-Clone", "/data/x -verify -NoCuratorDuplicates"},
         "Clone [/data/x -verify -NoCuratorDuplicates] s d 0"},
        {{"-Restore", "E", "-D", "b", "-RestorePassword", "-Clean"}, "Restore 1 E b [-Clean] []"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        // Cleared for each row so that the expected single call is compared against this row's run
        // alone.
        drivers_.calls.clear();
        EXPECT_EQ(Run(row.args), kNoErrors);
        EXPECT_EQ(drivers_.calls, std::vector<std::string>{row.call});
        EXPECT_EQ(lastCode_, kExitSuccess);
    }
}

// Restore and Clean are requested too, but only Backup runs, with the -S source and the drives
// that follow -Backup.
TEST_F(LKProgramTest, BackupMakesEveryOtherCommandIrrelevant) {
    EXPECT_EQ(Run({"-Backup", "D", "E", "-Restore", "E", "-S", "a", "-D", "b", "-Clean"}), kNoErrors);
    EXPECT_EQ(drivers_.calls, std::vector<std::string>{"Backup a D,E"});
    // No log in the current folder, because the Backup driver opens its log in its own folder.
    EXPECT_FALSE(LogExists());  // the Backup driver opens the log in its own folder
}

TEST_F(LKProgramTest, BackupWithoutSourceOpensNoLog) {
    EXPECT_EQ(Run({"-Backup", "D"}), OptionsError("Backup"));
    EXPECT_FALSE(LogExists());
}

// -Backup with no drive letters counts as no request at all, so the help is printed rather than an
// options error.
TEST_F(LKProgramTest, BackupWithoutDrivesIsNoRequest) {
    EXPECT_EQ(Run({"-Backup", "-S", "a"}), ExpectedHelpText());
    EXPECT_TRUE(drivers_.calls.empty());
}

// The Messages failure makes Restore log its own call line, which holds the password. The console
// shows it in full, while the log shows it masked. -NoDecrypt gives the leading 0, and only the
// first -D value, b, reaches Restore.
TEST_F(LKProgramTest, RestoreGetsItsOptionsAndItsPasswordStaysOutOfTheLog) {
    drivers_.throws_["Restore"] = FakeDrivers::Failure::Messages;
    std::string out =
        Run({"-Restore", "E", "-D", "b", "c", "-RestorePassword", "40719256", "-NoDecrypt", "-Clean"});
    std::string call = "Restore 0 E b [40719256] []";
    EXPECT_EQ(drivers_.calls, std::vector<std::string>{call});
    EXPECT_EQ(out,
              "WARNING Restore warns\r\n" + call + "\r\nCompleted with 0 Errors and and 1 Warning\r\n\r\n");
    EXPECT_EQ(Log().find("40719256"), std::string::npos);
    EXPECT_NE(Log().find("Restore 0 E b [********] []"), std::string::npos);
}

// Unlike a Backup without a source, Restore's incomplete options are found after the log has been
// opened.
TEST_F(LKProgramTest, RestoreWithoutDestinations) {
    EXPECT_EQ(Run({"-Restore", "E", "-S", "a"}), OptionsError("Restore"));
    EXPECT_TRUE(LogExists());  // opened before Restore is tried
}

TEST_F(LKProgramTest, CleanWithoutDestinations) {
    EXPECT_EQ(Run({"-Clean"}), OptionsError("Clean"));
}

TEST_F(LKProgramTest, VerifyWithoutSource) {
    EXPECT_EQ(Run({"-Verify", "-D", "b"}), OptionsError("Verify"));
}

// Two runs in one second, as a failed command and its immediate retry: the first run's log stays.
TEST_F(LKProgramTest, ARunInTheSameSecondKeepsTheEarlierRunsLog) {
    drivers_.throws_["Clean"] = FakeDrivers::Failure::Messages;
    Run({"-Clean", "-D", "first"});
    Run({"-Clean", "-D", "retry"});
    EXPECT_NE(Log().find("Clean first"), std::string::npos);
    // Read under the name CLog::NumberedName gives for 2, so the test follows whatever numbering
    // CLog uses.
    const std::string second = TempFolder::Read(folder_ / CLog::NumberedName(kFixedLogName, 2));
    EXPECT_NE(second.find("Clean retry"), std::string::npos);
    EXPECT_EQ(second.find("Clean first"), std::string::npos);
}

// Clone throws after Clean has run, so Verify is skipped and the summary counts the one error.
TEST_F(LKProgramTest, CommandFailureIsAnErrorLineAndSkipsTheRest) {
    drivers_.throws_["Clone"] = FakeDrivers::Failure::Pellax;
    EXPECT_EQ(Run({"-Clean", "-Clone", "-Verify", "-S", "a", "-D", "b"}),
              "ERROR Importer Error: Import has been aborted.\r\n"
              "Completed with 1 Error and and 0 Warnings\r\n\r\n");
    EXPECT_EQ(drivers_.calls, (std::vector<std::string>{"CheckClone [] a b", "Clean b", "Clone [] a b 0"}));
}

// With a single requested command there is no summary, only the error line.
TEST_F(LKProgramTest, FailureOfTheOnlyCommandPrintsNoSummary) {
    drivers_.throws_["Clean"] = FakeDrivers::Failure::Pellax;
    EXPECT_EQ(Run({"-Clean", "-D", "b"}), "ERROR Importer Error: Import has been aborted.\r\n");
}

// A std::exception is reported as an ERROR line carrying its what() text.
TEST_F(LKProgramTest, OtherExceptionsAreErrorLinesToo) {
    drivers_.throws_["Verify"] = FakeDrivers::Failure::Std;
    EXPECT_EQ(Run({"-Verify", "-S", "a", "-D", "b"}), "ERROR out of memory\r\n");
}

// The test changes into a folder and then removes it, so the log cannot be created in the current
// folder. The run ends with the error and the system's reason on a tab-indented line.
TEST_F(LKProgramTest, LogThatCannotBeCreatedEndsTheRun) {
    TempFolder gone;
    ASSERT_EQ(chdir(gone.path().c_str()), 0);
    ASSERT_EQ(rmdir(gone.path().c_str()), 0);
    EXPECT_EQ(Run({"-Clean", "-D", "b"}), std::string("ERROR LogError: Could not open file ") +
                                              kFixedLogName + ".\r\n\tNo such file or directory.\r\n");
    EXPECT_TRUE(drivers_.calls.empty());
}

// The real drivers run against a simulator, so the output is checked only at its start and its
// end.
TEST_F(LKProgramTest, RealDriversRunTheCommands) {
    auto server = simfixture::startSim(6, orvosim::SimLibrary());
    ASSERT_TRUE(server);
    const std::string address = server->options().address;
    CLKCommandDrivers real;
    const std::string out = Run({"-Clean", "-D", address}, real);
    EXPECT_EQ(out.rfind("Cleaner: Orvo Server Clean Utility has started.\r\nCleaner: Conencting to " +
                            address + ".\r\n",
                        0),
              0u)
        << out;
    const std::string end =
        "Cleaner: Found 0 albums.\r\nImporter: Closing connection.\r\n"
        "Completed with 0 Errors and 0 Warnings\r\n\r\n";
    // Ensures substr below cannot be given a start past the end of a short output.
    ASSERT_GE(out.size(), end.size());
    EXPECT_EQ(out.substr(out.size() - end.size()), end) << out;
}

// A script tells a run that reported an Error from one that worked, and both from a command line
// that asked for nothing it could run.
TEST_F(LKProgramTest, TheExitCodeTellsHowTheRunEnded) {
    using Failure = FakeDrivers::Failure;
    // Unfinished reports only a warning, yet the exit code is kExitErrors. A warning alone from
    // Messages still exits with success, and an empty command line counts as a command-line error.
    const struct {
        std::vector<std::string> args;
        std::map<std::string, Failure> throws;
        int code;
    } rows[] = {
        {{"-Clean", "-D", "b"}, {}, kExitSuccess},
        {{"-Clean", "-D", "b"}, {{"Clean", Failure::Messages}}, kExitSuccess},  // a warning only
        {{"-Clean", "-D", "b"}, {{"Clean", Failure::Pellax}}, kExitErrors},
        {{"-Clean", "-D", "b"}, {{"Clean", Failure::Unfinished}}, kExitErrors},  // a warning, short
        {{"-Verify", "-S", "a", "-D", "b"}, {{"Verify", Failure::Std}}, kExitErrors},
        {{"-Clean"}, {}, kExitCommandLine},
        {{"-Clean", "-Clone", "-D", "b"}, {}, kExitCommandLine},
        {{}, {}, kExitCommandLine},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Join(row.args));
        // Replaced for each row, so a failure set in one row cannot carry into the next.
        drivers_.throws_ = row.throws;
        Run(row.args);
        EXPECT_EQ(lastCode_, row.code);
    }
}

// The program's start-up leaves SIGPIPE ignored: a console pipe whose reader has gone fails the
// write and marks the stream bad, and the process goes on.
TEST_F(LKProgramTest, AConsoleNobodyReadsFailsItsWritesAndEndsNothing) {
    // Saves the current SIGPIPE handling, so it can be restored at the end for the tests that run
    // after this one.
    struct sigaction previous = {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &previous), 0);
    PrepareProcess();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // With the read end closed, a write to fds[1] fails on the broken pipe instead of blocking,
    // and with SIGPIPE ignored the process survives it.
    close(fds[0]);
    {
        // The block ends the stream before its descriptor is closed.
        platform::ConsoleStream out(fds[1]);
        out << "nobody reads" << std::flush;
        EXPECT_TRUE(out.bad());
    }
    close(fds[1]);
    // Puts back the handling saved above, undoing what PrepareProcess changed.
    sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
