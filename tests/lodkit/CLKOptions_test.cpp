/*
 * Tests CLKOptions, the command-line parser, by building it from argument lists with Parse and
 * checking its getters against tables of expected results. The rows fix the rules: an option is
 * recognised only where an argument begins with it, a value runs up to the next option, the first
 * occurrence wins, and blanks split a value into words. Only the argument right after
 * -RestorePassword may be any text. Separate tests cover FindUnknownOption, the joined line from
 * GetLine, unchanged non-ASCII bytes, list getters that append, and the base CCommandLine, which
 * takes any hyphen as an option.
 */
#include "program/CLKOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the options from the arguments after the program's name.
CLKOptions Parse(std::vector<std::string> args) {
    // The name fills argv[0], so the row's first argument reaches Build in the place a real
    // command line puts it.
    args.insert(args.begin(), "lodkit");
    std::vector<char*> argv;
    // The pointers point into the strings of args, which is not changed again before Build
    // returns, so they stay valid; since C++17, data() gives the writable char* that argv needs.
    for (auto& a : args) argv.push_back(a.data());
    CLKOptions options;
    options.Build(static_cast<int>(argv.size()), argv.data());
    return options;
}

using Words = std::vector<std::string>;

// One command line and what each getter should give for it; an empty C string means absent, and
// the boolean results of the Get and Has calls below are derived from whether it is empty.
struct Row {
    const char* name;
    Words args;
    const char* source;        // GetSource value ("" when absent)
    Words destinations;        // GetDestinations
    bool clone;                // HasClone
    const char* cloneTemp;     // GetCloneTemp value
    bool clean, verify, help;  // HasClean, HasVerify, HasHelp
    Words backup;              // GetBackupDrives
    bool hasBackup;            // HasBackup
    const char* restore;       // GetRestore value
    const char* restoreDrive;  // GetRestoreDrive value
    const char* password;      // GetRestorePassword value
    // These are the expected answers of HasNoDecrypt and HasNoDuplicates.
    bool noDecrypt, noDuplicates;
};

TEST(CLKOptionsTest, CommandLines) {
    // clang-format off
    const Row rows[] = {
        {"nothing", {}, "", {}, false, "", false, false, false, {}, false, "", "", "", false, false},
        {"lower case, value runs to the next option",
         {"-s", "10.0.0.1", "-d", "10.0.0.2", "10.0.0.3", "-clone"},
         "10.0.0.1", {"10.0.0.2", "10.0.0.3"}, true, "", false, false, false, {}, false, "", "", "", false, false},
        {"option directly after -Clone", {"-Clone", "-S", "10.0.0.1"},
         "10.0.0.1", {}, true, "", false, false, false, {}, false, "", "", "", false, false},
        {"unknown option belongs to the value", {"-Clone", "-x", "-S", "10.0.0.1"},
         "10.0.0.1", {}, true, "-x", false, false, false, {}, false, "", "", "", false, false},
        {"clone folder", {"-Clone", "C:\\Temp", "-Verify", "-Clean"},
         "", {}, true, "C:\\Temp", true, true, false, {}, false, "", "", "", false, false},
        {"RestoreDrive is not Restore", {"-RestoreDrive", "F"},
         "", {}, false, "", false, false, false, {}, false, "", "F", "", false, false},
        {"restore with everything", {"-Restore", "e", "-D", "b", "-RestorePassword", "40719256", "-NoDecrypt",
                                     "-RestoreDrive", "F"},
         "", {"b"}, false, "", false, false, false, {}, false, "e", "F", "40719256", true, false},
        {"first occurrence counts", {"-S", "a", "-S", "b"},
         "a", {}, false, "", false, false, false, {}, false, "", "", "", false, false},
        {"quoted argument with blanks splits", {"-D", "b  c", "d"},
         "", {"b", "c", "d"}, false, "", false, false, false, {}, false, "", "", "", false, false},
        {"backup without drives is absent", {"-Backup", "-S", "a"},
         "a", {}, false, "", false, false, false, {}, false, "", "", "", false, false},
        {"backup drives", {"-Backup", "D", "E", "F", "-S", "a"},
         "a", {}, false, "", false, false, false, {"D", "E", "F"}, true, "", "", "", false, false},
        {"-S needs a blank after it", {"-Source", "a"},
         "", {}, false, "", false, false, false, {}, false, "", "", "", false, false},
        {"help with others", {"-Clean", "-?", "-D", "b"},
         "", {"b"}, false, "", true, false, true, {}, false, "", "", "", false, false},
        {"no curator duplicates", {"-Clone", "-NOCURATORDUPLICATES", "-S", "a", "-D", "b"},
         "a", {"b"}, true, "", false, false, false, {}, false, "", "", "", false, true},
        {"hyphen inside a value", {"-Clone", "C:\\my-temp", "-S", "a"},
         "a", {}, true, "C:\\my-temp", false, false, false, {}, false, "", "", "", false, false},
        // An option is recognised only where an argument begins with it.
        {"an option's name inside a folder is the folder's", {"-S", "s", "-D", "d", "-Clone", "/data/my -clean folder"},
         "s", {"d"}, true, "/data/my -clean folder", false, false, false, {}, false, "", "", "", false, false},
        {"a command with its value inside a folder", {"-Clone", "/data/x -backup E", "-S", "s"},
         "s", {}, true, "/data/x -backup E", false, false, false, {}, false, "", "", "", false, false},
        {"help inside a value", {"-Clone", "a -? b", "-D", "d -S s"},
         "", {"d", "-S", "s"}, true, "a -? b", false, false, false, {}, false, "", "", "", false, false},
        {"blanks inside a value kept", {"-Clone", "/data/a  b", "-S", "s"},
         "s", {}, true, "/data/a  b", false, false, false, {}, false, "", "", "", false, false},
        {"an option and its value in one argument", {"-S a", "-D b c", "-clone"},
         "a", {"b", "c"}, true, "", false, false, false, {}, false, "", "", "", false, false},
        {"a password that is an option's name", {"-Restore", "E", "-D", "b", "-RestorePassword", "-Clean"},
         "", {"b"}, false, "", false, false, false, {}, false, "E", "", "-Clean", false, false},
        {"a password that is the option's own name", {"-RestorePassword", "-restorepassword", "-NoDecrypt"},
         "", {}, false, "", false, false, false, {}, false, "", "", "-restorepassword", true, false},
        {"only the first argument after the password option", {"-RestorePassword", "-S", "-S", "a"},
         "a", {}, false, "", false, false, false, {}, false, "", "", "-S", false, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        // All rows run inside one test, so the trace names the failing row.
        SCOPED_TRACE(row.name);
        CLKOptions options = Parse(row.args);
        std::string value;
        EXPECT_EQ(options.GetSource(value), *row.source != '\0');
        EXPECT_EQ(value, row.source);
        EXPECT_EQ(options.HasSource(), *row.source != '\0');
        // list getters append rather than replace, so list is cleared before each one is reused.
        Words list;
        EXPECT_EQ(options.GetDestinations(list), !row.destinations.empty());
        EXPECT_EQ(list, row.destinations);
        EXPECT_EQ(options.HasDestinations(), !row.destinations.empty());
        EXPECT_EQ(options.HasClone(), row.clone);
        // GetCloneTemp answers whether -Clone was given, not whether a folder followed it:
        // "-clone" at the end gives true with an empty folder.
        EXPECT_EQ(options.GetCloneTemp(value), row.clone);
        EXPECT_EQ(value, row.cloneTemp);
        EXPECT_EQ(options.HasClean(), row.clean);
        EXPECT_EQ(options.HasVerify(), row.verify);
        EXPECT_EQ(options.HasHelp(), row.help);
        list.clear();
        // Its result is not compared here: "-Backup" with no drives still leaves HasBackup false,
        // which is checked separately.
        options.GetBackupDrives(list);
        EXPECT_EQ(list, row.backup);
        EXPECT_EQ(options.HasBackup(), row.hasBackup);
        // Only the values of the restore getters are compared; their results go unchecked.
        options.GetRestore(value);
        EXPECT_EQ(value, row.restore);
        EXPECT_EQ(options.HasRestore(), *row.restore != '\0');
        options.GetRestoreDrive(value);
        EXPECT_EQ(value, row.restoreDrive);
        options.GetRestorePassword(value);
        EXPECT_EQ(value, row.password);
        EXPECT_EQ(options.HasNoDecrypt(), row.noDecrypt);
        EXPECT_EQ(options.HasNoDuplicates(), row.noDuplicates);
    }
}

// An argument that begins with "-" must start one of the options; only the password may be any text.
TEST(CLKOptionsTest, UnknownOptions) {
    // Each row holds a command line and the first unknown argument expected in it.
    const struct {
        const char* name;
        Words args;
        const char* unknown;  // "" when there is none
    } rows[] = {
        {"none", {"-s", "a", "-D", "b", "c", "-CLONE", "C:\\my-temp", "-verify", "-NoCuratorDuplicates"}, ""},
        {"a mistyped command", {"-Clone", "-Verfy", "-S", "a", "-D", "b"}, "-Verfy"},
        {"a mistyped flag", {"-Clone", "-S", "a", "-D", "b", "-NoCuratorDuplicate"}, "-NoCuratorDuplicate"},
        {"the first of two", {"-x", "-y"}, "-x"},
        {"an option glued to its value", {"-Sa"}, "-Sa"},
        {"two hyphens", {"--Clean"}, "--Clean"},
        {"a lone hyphen", {"-D", "b", "-"}, "-"},
        {"help", {"-?"}, ""},
        {"a folder that begins with a hyphen", {"-Clone", "-temp"}, "-temp"},
        {"a drive that begins with a hyphen", {"-RestoreDrive", "-F"}, "-F"},
        {"a password that begins with a hyphen", {"-Restore", "E", "-RestorePassword", "-x1", "-D", "b"}, ""},
        {"only the argument right after the password option", {"-RestorePassword", "-x1", "-y"}, "-y"},
        {"an option after the password option is an option",
         {"-RestorePassword", "-Verfy2", "-NoDecrypt"},
         ""},
        {"a password given in its option's argument", {"-RestorePassword x", "-y"}, "-y"},
        {"an option and its value as one argument", {"-S a", "-D b"}, ""},
        {"an option's name inside an argument is part of it",
         {"-D", "b -x", "-Clone", "/data/my -Verfy x"},
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // "stale" shows that FindUnknownOption writes the name whenever it reports one; when it
        // reports none, the value is left unchecked.
        std::string unknown = "stale";
        EXPECT_EQ(Parse(row.args).FindUnknownOption(unknown), *row.unknown != '\0');
        if (*row.unknown != '\0') {
            EXPECT_EQ(unknown, row.unknown);
        }
    }
    // The password that begins with a hyphen is the password.
    std::string password;
    // The same hyphenated text that is not reported as unknown above is returned whole as the
    // password.
    EXPECT_TRUE(Parse({"-RestorePassword", "-x1", "-D", "b"}).GetRestorePassword(password));
    EXPECT_EQ(password, "-x1");
}

TEST(CLKOptionsTest, LineJoinsArgumentsWithBlanks) {
    // GetLine puts a blank before each argument and one after the last, leaving out the program's
    // name, so no arguments give a single blank.
    EXPECT_EQ(Parse({}).GetLine(), " ");
    // The argument "a b" is joined without quotes, so the line cannot show where one argument
    // ended.
    EXPECT_EQ(Parse({"-S", "a b"}).GetLine(), " -S a b ");
}

// The arguments are the host's bytes and stay so: a folder named on the command line, in any
// script, is the folder the program uses.
TEST(CLKOptionsTest, ArgumentsKeepTheHostsBytes) {
    // Non-ASCII UTF-8 bytes and a blank, which the clone folder must return unchanged.
    const char* folder =
        "/tmp/\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 \xE6\x97\xA5\xE6\x9C\xAC";  // Папка 日本
    // The folder is the value of -Clone, which runs until -S begins the next option.
    CLKOptions options = Parse({"-Clone", folder, "-S", "a"});
    std::string value;
    options.GetCloneTemp(value);
    EXPECT_EQ(value, folder);
}

TEST(CLKOptionsTest, ListGettersAppend) {
    // Destinations are appended after what the caller's list already holds.
    CLKOptions options = Parse({"-D", "b", "c"});
    Words list = {"a"};
    EXPECT_TRUE(options.GetDestinations(list));
    EXPECT_EQ(list, (Words{"a", "b", "c"}));
    Words drives = {"X"};
    EXPECT_TRUE(options.GetBackupDrives(drives));  // no -Backup: the list was already non-empty
    EXPECT_EQ(drives, Words{"X"});
}

TEST(CCommandLineTest, BaseTakesEveryHyphenAsAnOption) {
    // argv[0] is written out here because CCommandLine is built directly, without Parse.
    std::vector<std::string> args = {"lodkit", "-Clone", "-x", "-S", "a"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // CCommandLine is the base parser, tested here without the option names that CLKOptions knows.
    CCommandLine line;
    line.Build(static_cast<int>(argv.size()), argv.data());
    std::string value = "stale";
    // Here "-x" ends the value of -Clone, leaving it empty, whereas CLKOptions took "-x" as the
    // clone folder in the "unknown option belongs to the value" row.
    EXPECT_TRUE(line.FindOption("Clone ", value));
    EXPECT_EQ(value, "");
    // An option that was never given reports false.
    EXPECT_FALSE(line.FindOption("Verify ", value));
}

}  // namespace
