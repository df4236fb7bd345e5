// The built program's Clone, Clean and Verify commands against simulated servers started here, on
// free addresses of 127.0.7.x: what the console shows, and what the servers hold afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BackupSetTools.h"
#include "ExpectedHelp.h"
#include "FakeDrives.h"
#include "LibraryCompare.h"
#include "LodkitRun.h"
#include "SimAlbums.h"
#include "SimServers.h"
#include "TempFolder.h"

namespace {

using orvosim::FaultAction;
using orvosim::RequestKind;
using orvosim::SimLibrary;
using simfixture::AlbumPlan;
using simfixture::discOf;
using simfixture::discsOf;
using simfixture::libraryOf;

constexpr const char* kNoneWrong = "Completed with 0 Errors and 0 Warnings";

const AlbumPlan kA{"A", "cd0a"}, kB{"B", "cd0b"}, kC{"C", "cd0c"}, kPlain{"Plain", ""};

class CommandsE2ETest : public SimServersTest {
  protected:
    // Starts a server with lib (SimServersTest::Serve), or fails the test (then null). The ids of
    // the albums made there are this server's own, and so is its serial number, SIM0000000<n> for
    // the n-th server started, unless lib names one.
    orvosim::SimServer* Serve(SimLibrary lib, orvosim::FaultPlan faults = orvosim::FaultPlan(),
                              orvosim::SimOptions options = orvosim::SimOptions()) {
        if (lib.serialNumber == SimLibrary().serialNumber) lib.serialNumber = Serial(servers_.size() + 1);
        lib.nextAlbum += 1000 * servers_.size();
        return SimServersTest::Serve(std::move(lib), std::move(faults), std::move(options));
    }
    // The serial number Serve gives the n-th server.
    static std::string Serial(size_t n) {
        std::string digits = std::to_string(n);
        return "SIM" + std::string(8 - digits.size(), '0') + digits;
    }
    // Starts a server with lib, or fails the test; its address.
    std::string Address(SimLibrary lib, orvosim::FaultPlan faults = orvosim::FaultPlan()) {
        orvosim::SimServer* server = Serve(std::move(lib), std::move(faults));
        EXPECT_NE(server, nullptr);
        return server != nullptr ? server->options().address : std::string();
    }
    // An address of this test's whose remote-control port refuses connections.
    std::string Refusing() {
        orvosim::SimOptions options;
        options.listenRc = false;
        orvosim::SimServer* server = Serve(SimLibrary(), orvosim::FaultPlan(), options);
        EXPECT_NE(server, nullptr);
        return server != nullptr ? server->options().address : std::string();
    }
    // What the server at address holds now.
    SimLibrary Held(const std::string& address) const {
        for (const auto& server : servers_) {
            if (server->options().address == address) return server->library();
        }
        ADD_FAILURE() << "no server at " << address;
        return SimLibrary();
    }

    // Runs lodkit in the test's folder.
    LodkitResult Lodkit(const std::vector<std::string>& args) {
        LodkitResult run = RunLodkit(args, folder_.path());
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, ExitCodeFor(run.out)) << run.out;
        return run;
    }
    // The console's lines as a terminal leaves them: of each line the text after its last carriage
    // return (the progress line is rewritten in place). The summary's own line end leaves an empty
    // line at the end.
    static std::vector<std::string> Shown(const std::string& out) {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end = out.find("\r\n"); end != std::string::npos; end = out.find("\r\n", start)) {
            std::string line = out.substr(start, end - start);
            size_t cr = line.rfind('\r');
            lines.push_back(cr == std::string::npos ? line : line.substr(cr + 1));
            start = end + 2;
        }
        if (start < out.size()) lines.push_back(out.substr(start));
        return lines;
    }
    // The shown lines that start with one of prefixes, in order.
    static std::vector<std::string> Starting(const std::string& out,
                                             const std::vector<std::string>& prefixes) {
        std::vector<std::string> picked;
        for (const std::string& line : Shown(out)) {
            for (const std::string& prefix : prefixes) {
                if (line.rfind(prefix, 0) == 0) {
                    picked.push_back(line);
                    break;
                }
            }
        }
        return picked;
    }
    TempFolder folder_;  // the program's current folder: its log goes here
    TempFolder temp_;    // the clone's folder for temporary files
};

TEST_F(CommandsE2ETest, CloneToOneDestination) {
    const SimLibrary source = libraryOf({kA});
    const std::string s = Address(source), d = Address(SimLibrary());
    LodkitResult run = Lodkit({"-S", s, "-D", d, "-Clone", temp_.path()});
    const std::vector<std::string> expected = {
        "Cloner: Orvo Server Clone Utility Starting.",
        "Importer: Connecting to Orvo Server : IP - " + s + ".",
        "Importer: Ensuring Orvo Server is not in standby.",
        "Importer: Initializing communication.",
        "Importer: Connected to Orvo Server : Serial Number - SIM00000001.",
        "Importer: Requesting albums.",
        "Importer: Found 1 albums.",
        "Exporter: Connecting to Orvo Server : IP - " + d + ".",
        "Exporter: Ensuring Orvo Server is not in standby.",
        "Exporter: Initializing communication.",
        "Exporter: Connected to Orvo Server : Serial Number - SIM00000002.",
        "Exporter: Connection completed.",
        "Exporter: Filtering Albums.",
        "Exporter: Connecting for transfer.",
        "Importer: Requesting information for 1 albums.",
        "Importer: Getting info. for album 1 of 1 'A'.",
        "Cloner: 1 albums will be cloned.",
        "Cloner: Cloning 1 of 1 'A'.",
        "Importer: Getting 1 of 2 'T1'.",
        "Importer: Getting 2 of 2 'T2'.",
        "Exporter: Connecting for transfer.",
        "Exporter: Creating album 'A'.",
        "Exporter: Sending 1 of 2 'T1'.",
        "Exporter: Sending 2 of 2 'T2'.",
        kNoneWrong,
        "",
    };
    EXPECT_EQ(Shown(run.out), expected);
    EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
}

// One destination holds some albums already (by CDDB id, and one without id that
// -NoCuratorDuplicates matches by title, artist and genre); the other holds none.
TEST_F(CommandsE2ETest, CloneToTwoDestinations) {
    const SimLibrary source = libraryOf({kA, kB, kPlain, kC});
    const AlbumPlan renamedA{"A (old title)", "cd0a"};
    const struct {
        const char* name;
        bool noDuplicates;
        SimLibrary first;  // what the first destination holds afterwards
        std::vector<std::string> warnings;
    } rows[] = {
        {"-NoCuratorDuplicates",
         true,
         libraryOf({renamedA, kPlain, kB, kC}),
         {"WARNING Exporter: Album A already exists. It will not be transferred.",
          "WARNING Exporter: Album Plain already exists. It will not be transferred."}},
        {"by CDDB id only",
         false,
         libraryOf({renamedA, kPlain, kB, kPlain, kC}),
         {"WARNING Exporter: Album A already exists. It will not be transferred."}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string s = Address(source), first = Address(libraryOf({renamedA, kPlain})),
                          second = Address(SimLibrary());
        std::vector<std::string> args = {"-S", s, "-D", first, second, "-Clone", temp_.path()};
        if (row.noDuplicates) args.push_back("-NoCuratorDuplicates");
        LodkitResult run = Lodkit(args);
        std::vector<std::string> expected = {"Cloner: Orvo Server Clone Utility Starting.",
                                             "Multi Exporter: Connecting to destinations."};
        expected.insert(expected.end(), row.warnings.begin(), row.warnings.end());
        for (const char* line : {"Cloner: 4 albums will be cloned.", "Cloner: Cloning 1 of 4 'A'.",
                                 "Cloner: Cloning 2 of 4 'B'.", "Cloner: Cloning 3 of 4 'Plain'.",
                                 "Cloner: Cloning 4 of 4 'C'."})
            expected.push_back(line);
        expected.push_back(row.warnings.size() == 1 ? "Completed with 0 Errors and and 1 Warning"
                                                    : "Completed with 0 Errors and 2 Warnings");
        EXPECT_EQ(
            Starting(run.out, {"Cloner", "WARNING", "ERROR", "Multi Exporter: Connecting", "Completed"}),
            expected);
        EXPECT_EQ(orvosim::compareLibraries(row.first, Held(first)), std::vector<std::string>{});
        EXPECT_EQ(orvosim::compareLibraries(source, Held(second)), std::vector<std::string>{});
        EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
    }
}

TEST_F(CommandsE2ETest, CleanThenCloneThenVerifyInOneRun) {
    const SimLibrary source = libraryOf({kA, kB});
    const std::string s = Address(source), d = Address(libraryOf({{"Stale", "cd99"}, {"B", "cd0b", "M"}}));
    LodkitResult run = Lodkit({"-Clone", temp_.path(), "-Clean", "-Verify", "-S", s, "-D", d});
    EXPECT_EQ(Starting(run.out, {"Cleaner", "Cloner", "Verifier", "WARNING", "ERROR", "Completed"}),
              (std::vector<std::string>{
                  "Cleaner: Orvo Server Clean Utility has started.",
                  "Cleaner: Conencting to " + d + ".",
                  "Cleaner: Getting album information.",
                  "Cleaner: Found 2 albums.",
                  "Cleaner: Deleting album - Stale.",
                  "Cleaner: Deleting album - B.",
                  "Cloner: Orvo Server Clone Utility Starting.",
                  "Cloner: 2 albums will be cloned.",
                  "Cloner: Cloning 1 of 2 'A'.",
                  "Cloner: Cloning 2 of 2 'B'.",
                  "Verifier: Orvo Server Verify Utility Starting.",
                  "Verifier: Server " + s + " is the same as Server " + d + ".",
                  kNoneWrong,
              }));
    EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});
}

TEST_F(CommandsE2ETest, VerifyTellsEachDestinationsDifferences) {
    SimLibrary changed = libraryOf({kA, kB});
    changed.albums[1].tracks[1].name = "T2 (live)";
    const std::string s = Address(libraryOf({kA, kB, kPlain})), b = Address(changed),
                      c = Address(libraryOf({kB})), d = Address(libraryOf({kB, {"Other", ""}, kA}));
    LodkitResult run = Lodkit({"-Verify", "-S", s, "-D", b, c, d});
    EXPECT_EQ(Starting(run.out, {"Verifier", "WARNING", "ERROR", "Completed"}),
              (std::vector<std::string>{
                  "Verifier: Orvo Server Verify Utility Starting.",
                  "WARNING Verifier: Album B is not the same on " + s + " as it is on " + b + ".",
                  "ERROR Verifier: Server " + b + " is the NOT same as Server " + s + ".",
                  "WARNING Verifier: Album A does not exist on " + c + ".",
                  "ERROR Verifier: Server " + c + " is the NOT same as Server " + s + ".",
                  "Verifier: Server " + s + " is the same as Server " + d + ".",
                  "Completed with 2 Errors and 2 Warnings",
              }));
}

TEST_F(CommandsE2ETest, CleanGoesOnPastFailingDeletes) {
    const SimLibrary lib = libraryOf({kA, kB, kC, kPlain});
    const std::string d = Address(lib, Faults({{RequestKind::DeleteAlbum, FaultAction::Error, 1, 2}}));
    LodkitResult run = Lodkit({"-Clean", "-D", d});
    const std::string failed = "ERROR Cleaner: Failed to delete the album.";
    EXPECT_EQ(Starting(run.out, {"Cleaner", "ERROR", "Orvo Server Error", "\t", "Completed"}),
              (std::vector<std::string>{
                  "Cleaner: Orvo Server Clean Utility has started.",
                  "Cleaner: Conencting to " + d + ".",
                  "Cleaner: Getting album information.",
                  "Cleaner: Found 4 albums.",
                  "Cleaner: Deleting album - A.",
                  "Cleaner: Deleting album - B.",
                  failed,
                  "\tOrvo Server Error: Failed to delete album 'B'.",
                  "\tThe transaction failed with the following error : <ERROR> 5 05 Simulated failure.",
                  "Cleaner: Deleting album - C.",
                  failed,
                  "\tOrvo Server Error: Failed to delete album 'C'.",
                  "\tThe transaction failed with the following error : <ERROR> 5 05 Simulated failure.",
                  "Cleaner: Deleting album - Plain.",
                  "Completed with 2 Errors and 0 Warnings",
              }));
    EXPECT_EQ(orvosim::compareLibraries(libraryOf({kB, kC}), Held(d)), std::vector<std::string>{});
}

TEST_F(CommandsE2ETest, CleanOfAServerThatDropsItsConnectionEndsInSecondsNamingWhatStays) {
    const SimLibrary lib = libraryOf({kA, kB, kC, kPlain});
    const std::string d = Address(lib, Faults({{RequestKind::DeleteAlbum, FaultAction::Drop, 1, 1}}));
    const auto start = std::chrono::steady_clock::now();
    LodkitResult run = Lodkit({"-Clean", "-D", d});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));  // one delete waits 40 s
    const std::string failed = "ERROR Cleaner: Failed to delete the album.";
    const std::string lost =
        "\tThe transaction failed with the following error : The connection to the server was lost.";
    EXPECT_EQ(Starting(run.out, {"Cleaner: Deleting", "ERROR", "Orvo Server Error", "\t", "Completed"}),
              (std::vector<std::string>{
                  "Cleaner: Deleting album - A.",
                  "Cleaner: Deleting album - B.",
                  failed,
                  "\tOrvo Server Error: Failed to delete album 'B'.",
                  lost,
                  "Cleaner: Deleting album - C.",
                  failed,
                  "\tOrvo Server Error: Failed to delete album 'C'.",
                  lost,
                  "Cleaner: Deleting album - Plain.",
                  failed,
                  "\tOrvo Server Error: Failed to delete album 'Plain'.",
                  lost,
                  "Completed with 3 Errors and 0 Warnings",
              }));
    EXPECT_EQ(orvosim::compareLibraries(libraryOf({kB, kC, kPlain}), Held(d)), std::vector<std::string>{});
}

TEST_F(CommandsE2ETest, UnreachableServers) {
    const SimLibrary lib = libraryOf({kA});
    const std::string r = Refusing(), good = Address(lib), other = Address(lib);
    const std::string refused = "Failed to connect to Orvo Server " + r + ".";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> prefixes;  // of the lines picked
        std::vector<std::string> lines;
        int code = -1;  // the exit code when not ExitCodeFor the output (a destination left out)
    } rows[] = {
        {"-Clone -Verify from an unreachable source: Verify does not run",
         {"-S", r, "-D", good, "-Clone", temp_.path(), "-Verify"},
         {"Cloner", "Verifier", "ERROR", "Completed"},
         {"Cloner: Orvo Server Clone Utility Starting.", "ERROR Importer Error: " + refused}},
        {"-Clone to an unreachable destination",
         {"-S", good, "-D", r, "-Clone", temp_.path()},
         {"Cloner", "ERROR", "Completed"},
         {"Cloner: Orvo Server Clone Utility Starting.", "ERROR Exporter Error: " + refused}},
        {"-Verify from an unreachable source compares nothing",
         {"-S", r, "-D", good, "-Verify"},
         {"Verifier", "ERROR", "Completed"},
         {"Verifier: Orvo Server Verify Utility Starting.", "ERROR Importer Error: " + refused,
          "Completed with 1 Error and and 0 Warnings"}},
        {"-Verify with an unreachable destination",
         {"-S", good, "-D", r, other, "-Verify"},
         {"Verifier", "WARNING", "ERROR", "Completed"},
         {"Verifier: Orvo Server Verify Utility Starting.", "ERROR Importer Error: " + refused,
          "WARNING Verifier: Album A does not exist on " + r + ".",
          "ERROR Verifier: Server " + r + " is the NOT same as Server " + good + ".",
          "Verifier: Server " + good + " is the same as Server " + other + ".",
          "Completed with 2 Errors and and 1 Warning"}},
        {"-Clone to two destinations, one unreachable: a warning that says why",
         {"-S", good, "-D", r, other, "-Clone", temp_.path()},
         {"WARNING Multi", "\tExporter", "ERROR", "Completed"},
         {"WARNING Multi Exporter: The destination " + r + " has failed to connect.",
          "\tExporter Error: " + refused, "Completed with 0 Errors and 2 Warnings"},
         1},
        {"-Clean of an unreachable destination, then of one that answers",
         {"-D", r, other, "-Clean"},
         {"Cleaner", "ERROR", "\tImporter", "Completed"},
         {"Cleaner: Orvo Server Clean Utility has started.", "Cleaner: Conencting to " + r + ".",
          "ERROR Cleaner: Failed to connect to " + r + ".", "\tImporter Error: " + refused,
          "Cleaner: Conencting to " + other + ".", "Cleaner: Getting album information.",
          "Cleaner: Found 1 albums.", "Cleaner: Deleting album - A.",
          "Completed with 1 Error and and 0 Warnings"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LodkitResult run = RunLodkit(row.args, folder_.path());
        EXPECT_EQ(run.exitCode, row.code >= 0 ? row.code : ExitCodeFor(run.out)) << run.out;
        EXPECT_EQ(Starting(run.out, row.prefixes), row.lines) << run.out;
    }
    EXPECT_EQ(orvosim::compareLibraries(lib, Held(good)), std::vector<std::string>{});
    EXPECT_TRUE(Held(other).albums.empty());
}

// Ctrl-C while albums are being copied: the run ends with the abort as an error, and Verify does
// not follow; every album on the destination is whole, but for one a warning names as left there
// as far as it was sent, and the temp folder is left empty.
TEST_F(CommandsE2ETest, InterruptDuringACloneEndsItCleanly) {
    std::vector<AlbumPlan> albums;
    for (char t = 'A'; t <= 'H'; ++t) albums.push_back({std::string(1, t), std::string("cd0") + t, "MMMM"});
    const SimLibrary source = libraryOf(albums);
    const std::string s = Address(source);
    // Each album takes a while at the destination, so that the signal finds the clone at work.
    orvosim::FaultRule slow{RequestKind::CreateAlbum, FaultAction::Late};
    slow.lateMs = 150;
    orvosim::SimServer* destination = Serve(SimLibrary(), Faults({slow}));
    ASSERT_NE(destination, nullptr);
    auto uploading = [&] {
        for (const orvosim::TranscriptEntry& e : destination->transcript()) {
            if (e.word == "AddTrackRequest") return true;
        }
        return false;
    };
    LodkitResult run = RunLodkitInterrupted(
        {"-S", s, "-D", destination->options().address, "-Clone", temp_.path(), "-Verify"}, folder_.path(),
        uploading);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 130);
    const std::vector<std::string> errors = Starting(run.out, {"ERROR"});
    ASSERT_FALSE(errors.empty()) << run.out;
    const std::string last = errors.back();
    EXPECT_TRUE(last == "ERROR Importer Error: Import has been aborted." ||
                last == "ERROR Exporter Error: Export has been aborted.")
        << last;
    EXPECT_TRUE(Starting(run.out, {"Verifier"}).empty());  // the commands after it are skipped

    // Whatever arrived is whole, or named as left; the rest never started there.
    SimLibrary held = destination->library();
    EXPECT_LT(held.albums.size(), albums.size());
    const std::string left = "WARNING Exporter: Album '";
    for (const std::string& warning : Starting(run.out, {left})) {
        if (warning.find(" as far as it was sent") == std::string::npos) continue;
        const std::string title = warning.substr(left.size(), warning.find('\'', left.size()) - left.size());
        held.albums.erase(std::remove_if(held.albums.begin(), held.albums.end(),
                                         [&](const orvosim::SimAlbum& a) { return a.title == title; }),
                          held.albums.end());
    }
    std::vector<AlbumPlan> arrived;
    for (const orvosim::SimAlbum& album : held.albums) arrived.push_back({album.title, album.cddbId, "MMMM"});
    EXPECT_EQ(orvosim::compareLibraries(libraryOf(arrived), held), std::vector<std::string>{});
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
}

// Ctrl-C while a download trickles in (a byte every few milliseconds, as from a bad link) ends the
// run as the user's abort at once, not at the read's own limit.
TEST_F(CommandsE2ETest, CtrlCDuringATricklingDownloadEndsTheRunAtOnce) {
    SimLibrary library = libraryOf({kA, kB});
    library.albums[0].tracks[0].media = std::string(200000, 'x');
    orvosim::FaultRule trickle{RequestKind::TrackFile, FaultAction::TrickleMidTransfer, 0, 1, 1000};
    trickle.lateMs = 10;
    orvosim::SimServer* source = Serve(library, Faults({trickle}));
    ASSERT_NE(source, nullptr);
    std::chrono::steady_clock::time_point interrupted;
    auto trickling = [&] {
        interrupted = std::chrono::steady_clock::now();
        return Asked(*source, "TrackFileRequest") > 0;
    };
    LodkitResult run = RunLodkitInterrupted(
        {"-S", source->options().address, "-D", Address(SimLibrary()), "-Clone", temp_.path()},
        folder_.path(), trickling, 60000);
    ASSERT_FALSE(run.timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted,
              std::chrono::seconds(10));  // the read's is 30 s
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_EQ(Starting(run.out, {"ERROR"}),
              std::vector<std::string>{"ERROR Importer Error: Import has been aborted."})
        << run.out;
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
}

// Ctrl-C while the program waits for a server that does not answer ends the run within a second or
// so, as the user's abort (exit code 130), with no album's error, and nothing after it begins: not
// after the full wait of 60 s for a track list or 120 s for a server to leave standby.
TEST_F(CommandsE2ETest, InterruptDuringAWaitForTheServerEndsTheRunAtOnce) {
    orvosim::FaultPlan standby;
    standby.standbyPolls = 1000000;  // never wakes
    const struct {
        const char* name;
        orvosim::FaultPlan faults;
        const char* asked;  // the request the server has seen when Ctrl-C comes
        size_t times;
    } rows[] = {
        {"a track list never answered", Faults({{RequestKind::AlbumTracks, FaultAction::NoReply}}),
         "RC SEARCH MEDIA= ID=", 1},
        {"a server that stays in standby", standby, "RC STATUS POWER= MODE=", 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        orvosim::SimServer* source = Serve(libraryOf({kA, kB}), row.faults);
        ASSERT_NE(source, nullptr);
        const std::string d = Address(SimLibrary());
        auto waiting = [&] {
            size_t n = 0;
            for (const orvosim::TranscriptEntry& e : source->transcript())
                n += e.text().rfind(row.asked, 0) == 0;
            return n >= row.times;
        };
        const auto start = std::chrono::steady_clock::now();
        LodkitResult run = RunLodkitInterrupted(
            {"-S", source->options().address, "-D", d, "-Clone", temp_.path(), "-Verify"}, folder_.path(),
            waiting);
        ASSERT_FALSE(run.timedOut) << run.out;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(run.exitCode, 130) << run.out;
        EXPECT_EQ(Starting(run.out, {"ERROR", "WARNING"}),
                  std::vector<std::string>{"ERROR Importer Error: Import has been aborted."});
        EXPECT_TRUE(Starting(run.out, {"Verifier"}).empty());
        EXPECT_TRUE(Held(d).albums.empty());
    }
}

// A track download dropped in mid-file fails its album: nothing of it reaches the destination, and
// the temp folder keeps neither its files nor its folder. The next run copies it whole.
TEST_F(CommandsE2ETest, ADroppedDownloadFailsItsAlbumAndTheNextRunCopiesIt) {
    const SimLibrary source = libraryOf({kA, kB});
    const std::string s =
        Address(source, Faults({{RequestKind::TrackFile, FaultAction::DropMidTransfer, 2, 1, 500}}));
    const std::string d = Address(SimLibrary());
    LodkitResult run = Lodkit({"-S", s, "-D", d, "-Clone", temp_.path()});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(Starting(run.out, {"ERROR"}).size(), 1u) << run.out;
    EXPECT_EQ(Held(d).albums.size(), 1u);
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});

    run = Lodkit({"-S", s, "-D", d, "-Clone", temp_.path()});
    EXPECT_EQ(Starting(run.out, {"ERROR"}), std::vector<std::string>{}) << run.out;
    EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});
}

// A clone killed (kill -9) while an album's second track is being sent leaves that album on the
// destination with one track; the next run takes it for what it is, removes it with a warning
// that names it, and sends it again whole.
TEST_F(CommandsE2ETest, AnAlbumLeftByAKilledCloneIsSentAgainWhole) {
    const AlbumPlan a{"A", "cd0a", "MMMM"}, plain{"Plain", "", "MMMM"};
    const SimLibrary source = libraryOf({a, plain});
    const std::string s = Address(source);
    orvosim::SimServer* destination =
        Serve(SimLibrary(), Faults({{RequestKind::AddTrack, FaultAction::StallMidTransfer, 1, 1, 500}}));
    ASSERT_NE(destination, nullptr);
    const std::string d = destination->options().address;
    auto secondUpload = [&] {
        int uploads = 0;
        for (const orvosim::TranscriptEntry& e : destination->transcript())
            uploads += e.word == "AddTrackRequest";
        return uploads == 2;
    };
    LodkitResult run = RunLodkitKilledWhen({"-S", s, "-D", d, "-Clone", temp_.path(), "-NoCuratorDuplicates"},
                                           folder_.path(), secondUpload);
    ASSERT_EQ(run.exitCode, -1) << run.out;  // killed
    ASSERT_EQ(Held(d).albums.size(), 1u);

    TempFolder rerunTemp;  // the killed run's files stay where it left them
    run = Lodkit({"-S", s, "-D", d, "-Clone", rerunTemp.path(), "-NoCuratorDuplicates"});
    EXPECT_EQ(Starting(run.out, {"WARNING"}),
              std::vector<std::string>{"WARNING Exporter: Album A holds 1 of its 4 tracks on Orvo Server " +
                                       d + ". It will be removed and transferred again."})
        << run.out;
    EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});
    EXPECT_EQ(EntryNames(rerunTemp.path()), std::vector<std::string>{});
}

// lib with the tracks of its albums titled title renamed, in order, to names.
SimLibrary Renamed(SimLibrary lib, const std::string& title, const std::vector<std::string>& names) {
    for (orvosim::SimAlbum& album : lib.albums) {
        if (album.title != title) continue;
        for (size_t j = 0; j < names.size() && j < album.tracks.size(); ++j) album.tracks[j].name = names[j];
    }
    return lib;
}

// A destination album that shares a source album's CDDB id (or, matched by names, its title, artist
// and genre) but holds tracks of its own is not a copy: it is held for what it is, and kept.
TEST_F(CommandsE2ETest, AnAlbumThatIsNotACopyIsNeverDeleted) {
    const struct {
        const char* name;
        AlbumPlan source, there;
        bool noDuplicates;
    } rows[] = {
        {"two discs sharing a CDDB id", {"Alpha", "deadbeef", "MMM"}, {"Beta", "deadbeef", "MM"}, false},
        {"no id, the same names", {"Unknown Album", "", "MMM"}, {"Unknown Album", "", "MM"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SimLibrary theirs = Renamed(libraryOf({row.there}), row.there.title, {"Other 1", "Other 2"});
        const std::string s = Address(libraryOf({row.source})), d = Address(theirs);
        std::vector<std::string> args = {"-S", s, "-D", d, "-Clone", temp_.path()};
        if (row.noDuplicates) args.push_back("-NoCuratorDuplicates");
        LodkitResult run = Lodkit(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(Starting(run.out, {"WARNING", "ERROR", "Cloner: 0"}),
                  (std::vector<std::string>{"WARNING Exporter: Album " + row.source.title +
                                                " already exists. It will not be transferred.",
                                            "Cloner: 0 albums will be cloned."}));
        EXPECT_EQ(orvosim::compareLibraries(theirs, Held(d)), std::vector<std::string>{});
    }
}

// An incomplete copy stays until its album is fetched whole: a download that fails leaves it, and
// the Error says so; the run after it replaces it.
TEST_F(CommandsE2ETest, AnIncompleteCopyStaysUntilItsAlbumIsFetchedWhole) {
    const SimLibrary source = libraryOf({{"A", "cd0a", "MMM"}});
    const struct {
        const char* name;
        orvosim::FaultRule fault;
    } rows[] = {
        {"a track that answers no media", {RequestKind::TrackFile, FaultAction::Error, 1, 1}},
        {"a source that drops", {RequestKind::TrackFile, FaultAction::DropMidTransfer, 1, 1, 500}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SimLibrary cut = libraryOf({{"A", "cd0a", "M"}});
        const std::string s = Address(source, Faults({row.fault})), d = Address(cut);
        LodkitResult run = Lodkit({"-S", s, "-D", d, "-Clone", temp_.path()});
        EXPECT_EQ(run.exitCode, 1);
        const std::vector<std::string> errors = Starting(run.out, {"ERROR", "\tExporter Error"});
        ASSERT_EQ(errors.size(), 2u) << run.out;
        EXPECT_EQ(errors[0], "ERROR Cloner Error: Failed to clone the album.");
        EXPECT_EQ(errors[1], "\tExporter Error: Album 'A' was not replaced on Orvo Server " + d +
                                 ". Its incomplete copy stays there.");
        EXPECT_EQ(orvosim::compareLibraries(cut, Held(d)), std::vector<std::string>{});

        run = Lodkit({"-S", s, "-D", d, "-Clone", temp_.path()});  // the fault has passed
        EXPECT_EQ(
            Starting(run.out, {"WARNING", "ERROR"}),
            std::vector<std::string>{"WARNING Exporter: Album A holds 1 of its 3 tracks on Orvo Server " + d +
                                     ". It will be removed and transferred again."});
        EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});
    }
}

// Two source albums without id of the same title, artist and genre, one of them on the destination
// (as a failed upload of the other leaves it): each destination album stands for one source album,
// the one whose tracks it holds, so the run sends the other and neither twice.
TEST_F(CommandsE2ETest, OneDestinationAlbumStandsForOneSourceAlbum) {
    const AlbumPlan a{"Unknown Album", "", "MMM"}, b{"Unknown Album", "", "MM"};
    SimLibrary source = libraryOf({a, b});
    for (size_t j = 0; j < 3; ++j) source.albums[0].tracks[j].name = "A" + std::to_string(j + 1);
    const SimLibrary held = libraryOf({b});
    const std::string s = Address(source), d = Address(held);
    LodkitResult run = Lodkit({"-S", s, "-D", d, "-Clone", temp_.path(), "-NoCuratorDuplicates"});
    EXPECT_EQ(
        Starting(run.out, {"WARNING", "ERROR", "Cloner: 1"}),
        (std::vector<std::string>{"WARNING Exporter: Album Unknown Album already exists. It will not be "
                                  "transferred.",
                                  "Cloner: 1 albums will be cloned."}));
    std::vector<std::vector<std::string>> names;  // of each album's tracks, on the destination
    for (const orvosim::SimAlbum& album : Held(d).albums) {
        names.emplace_back();
        for (const orvosim::SimTrack& track : album.tracks) names.back().push_back(track.name);
    }
    EXPECT_EQ(names, (std::vector<std::vector<std::string>>{{"T1", "T2"}, {"A1", "A2", "A3"}}));
}

// What an earlier run may leave among discs ripped without a lookup, matched by names: each such
// album is replaced, or named (a Warning, exit 1), and the rerun after changes nothing.
TEST_F(CommandsE2ETest, ALeftoverThatCouldBeTheCopyOfSeveralDiscsIsReplacedOrNamed) {
    const AlbumPlan one = discOf("Unknown Album", "", 5, 200, 1),
                    two = discOf("Unknown Album", "", 6, 180, 2);
    const AlbumPlan empty = discOf("Unknown Album", "", 0, 200);
    const AlbumPlan six = discOf("Unknown Album", "", 6, 200), five = discOf("Unknown Album", "", 5, 200);
    SimLibrary unsure = libraryOf({discOf("Unknown Album", "", 3, 200, 1)});
    for (orvosim::SimTrack& track : unsure.albums[0].tracks) {
        track.format = 9;         // no audio type has it
        track.lengthSeconds = 0;  // and no length given
    }
    const std::string held =
        "WARNING Exporter: Album Unknown Album already exists. It will not be transferred.";
    const std::string several =
        "WARNING Exporter: Album Unknown Album on Orvo Server %d may be a copy of more than one album. It is "
        "left as it is, and nothing of it is removed. It holds 3 tracks.";
    auto replaced = [](int tracks) {
        return "WARNING Exporter: Album Unknown Album holds " + std::to_string(tracks) +
               " of its 6 tracks on Orvo Server %d. It will be removed and transferred again.";
    };
    const struct {
        const char* name;
        SimLibrary source, held;
        std::vector<std::string> first;  // the first run's Warnings and its count of albums cloned
        int exitCode;                    // of each run
        std::vector<std::string> rerun;  // the rerun's
        bool whole;                      // the destination then holds the source's albums, and no more
    } rows[] = {
        {"no track at all, beside two discs, one held",
         libraryOf({one, two}),
         libraryOf({one, empty}),
         {held, replaced(0), "Cloner: 1 albums will be cloned."},
         0,
         {held, held, "Cloner: 0 albums will be cloned."},
         true},
        {"cut short, of a disc the source holds twice",
         libraryOf({six, six}),
         libraryOf({six, five}),
         {held, replaced(5), "Cloner: 1 albums will be cloned."},
         0,
         {held, held, "Cloner: 0 albums will be cloned."},
         true},
        {"details the server does not give, of two discs",
         libraryOf({one, two}),
         unsure,
         {several, "Cloner: 2 albums will be cloned."},
         1,
         {held, held, several, "Cloner: 0 albums will be cloned."},
         false},
    };
    auto at = [](std::vector<std::string> lines, const std::string& d) {
        for (std::string& line : lines) {
            const size_t mark = line.find("%d");
            if (mark != std::string::npos) line.replace(mark, 2, d);
        }
        return lines;
    };
    const std::vector<std::string> shown = {"WARNING", "ERROR", "Cloner: 0 ", "Cloner: 1 ", "Cloner: 2 "};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string s = Address(row.source), d = Address(row.held);
        const std::vector<std::string> args = {
            "-S", s, "-D", d, "-Clone", temp_.path(), "-NoCuratorDuplicates"};
        LodkitResult run = RunLodkit(args, folder_.path());
        EXPECT_EQ(run.exitCode, row.exitCode) << run.out;
        EXPECT_EQ(Starting(run.out, shown), at(row.first, d)) << run.out;
        if (row.whole) {
            EXPECT_EQ(orvosim::compareLibraries(row.source, Held(d)), std::vector<std::string>{});
        }
        const SimLibrary after = Held(d);
        run = RunLodkit(args, folder_.path());
        EXPECT_EQ(run.exitCode, row.exitCode) << run.out;
        EXPECT_EQ(Starting(run.out, shown), at(row.rerun, d)) << run.out;
        EXPECT_EQ(orvosim::compareLibraries(after, Held(d)), std::vector<std::string>{});
    }
}

// A clone killed in the pause before the placeholders go leaves them on the destination (a 16000-
// byte track of zeros); the next run tells them by their details and removes them.
TEST_F(CommandsE2ETest, PlaceholdersLeftByAKilledCloneAreRemovedByTheNextRun) {
    const SimLibrary source = libraryOf({{"A", "cd0a", "MNM"}});
    const std::string s = Address(source), d = Address(SimLibrary());
    LodkitResult run = RunLodkitUntil({"-S", s, "-D", d, "-Clone", temp_.path()}, folder_.path(),
                                      "Exporter: Removing tracks with no media.");
    ASSERT_EQ(run.exitCode, -1) << run.out;  // killed
    ASSERT_EQ(Held(d).albums.size(), 1u);
    ASSERT_EQ(Held(d).albums[0].tracks.size(), 3u);

    TempFolder rerunTemp;
    run = Lodkit({"-S", s, "-D", d, "-Clone", rerunTemp.path()});
    EXPECT_EQ(
        Starting(run.out, {"WARNING", "ERROR", "Cloner: 0"}),
        (std::vector<std::string>{"WARNING Exporter: Album A holds 1 tracks with no media on Orvo Server " +
                                      d + " that an earlier transfer left. They will be removed.",
                                  "Cloner: 0 albums will be cloned."}))
        << run.out;
    EXPECT_EQ(orvosim::compareLibraries(source, Held(d), {false, false, true}), std::vector<std::string>{});
    EXPECT_EQ(Held(d).albums[0].tracks.size(), 2u);
}

// A track of no bytes is copied as one, and the copy is then held for whole.
TEST_F(CommandsE2ETest, ATrackOfNoBytesIsCopiedAndTheCopyHeld) {
    SimLibrary source = libraryOf({{"A", "cd0a", "MMM"}});
    source.albums[0].tracks[1].media.clear();
    const std::string s = Address(source), d = Address(SimLibrary());
    LodkitResult run = Lodkit({"-S", s, "-D", d, "-Clone", temp_.path()});
    EXPECT_EQ(Starting(run.out, {"WARNING", "ERROR"}), std::vector<std::string>{}) << run.out;
    EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});

    run = Lodkit({"-S", s, "-D", d, "-Clone", temp_.path()});
    EXPECT_EQ(
        Starting(run.out, {"WARNING", "ERROR", "Cloner: 0"}),
        (std::vector<std::string>{"WARNING Exporter: Album A already exists. It will not be transferred.",
                                  "Cloner: 0 albums will be cloned."}));
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
}

// Ctrl-C while a track is being sent ends the command as an abort: no album Error, no further
// album begun, exit 130; to one destination and to several alike. The upload the abort stopped
// had no answer: the album begun is named as left on that destination, which is asked nothing
// more.
TEST_F(CommandsE2ETest, CtrlCDuringAnUploadEndsTheCloneAsAnAbort) {
    const struct {
        const char* name;
        int destinations;
        std::string error;
    } rows[] = {
        {"one destination", 1, "ERROR Exporter Error: Export has been aborted."},
        {"two destinations", 2, "ERROR Multi Exporter Error: Multiple export has been aborted."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string s = Address(libraryOf({kA, kB}));
        // The upload stops in mid-file and waits, so that the signal finds it under way.
        orvosim::SimServer* stalled =
            Serve(SimLibrary(), Faults({{RequestKind::AddTrack, FaultAction::StallMidTransfer, 0, 1, 500}}));
        ASSERT_NE(stalled, nullptr);
        std::vector<std::string> args = {"-S", s, "-D", stalled->options().address};
        if (row.destinations == 2) args.push_back(Address(SimLibrary()));
        args.insert(args.end(), {"-Clone", temp_.path()});
        auto uploading = [&] {
            for (const orvosim::TranscriptEntry& e : stalled->transcript()) {
                if (e.word == "AddTrackRequest") return true;
            }
            return false;
        };
        LodkitResult run = RunLodkitInterrupted(args, folder_.path(), uploading);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 130);
        EXPECT_EQ(Starting(run.out, {"ERROR", "Cloner: Cloning"}),
                  (std::vector<std::string>{"Cloner: Cloning 1 of 2 'A'.", row.error}))
            << run.out;
        EXPECT_EQ(Starting(run.out, {"WARNING", "Exporter: Removing"}),
                  std::vector<std::string>{"WARNING Exporter: Album 'A' stays on Orvo Server " +
                                           stalled->options().address +
                                           " as far as it was sent, and may be incomplete there."})
            << run.out;
        EXPECT_EQ(Held(stalled->options().address).albums.size(), 1u);
        EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
    }
}

// Ctrl-C while a plain Clone sends an album without CDDB id leaves it named with words that say the
// next run will not replace it, as that run cannot know it again; matched by names, it is the copy
// cut short that the next run replaces.
TEST_F(CommandsE2ETest, CtrlCDuringAnUploadNamesAnAlbumTheNextRunCannotKnow) {
    const std::string left = " as far as it was sent, and may be incomplete there.";
    const struct {
        const char* name;
        bool noDuplicates;
        std::string after;  // the warning's words after the address
    } rows[] = {
        {"plain", false,
         left + " The next run will not replace it, since it has no CDDB id: please delete it there."},
        {"-NoCuratorDuplicates", true, left},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string s = Address(libraryOf({kPlain}));
        orvosim::SimServer* stalled =
            Serve(SimLibrary(), Faults({{RequestKind::AddTrack, FaultAction::StallMidTransfer, 0, 1, 500}}));
        ASSERT_NE(stalled, nullptr);
        const std::string d = stalled->options().address;
        std::vector<std::string> args = {"-S", s, "-D", d, "-Clone", temp_.path()};
        if (row.noDuplicates) args.push_back("-NoCuratorDuplicates");
        LodkitResult run = RunLodkitInterrupted(args, folder_.path(),
                                                [&] { return Asked(*stalled, "AddTrackRequest") > 0; });
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 130);
        EXPECT_EQ(
            Starting(run.out, {"WARNING"}),
            std::vector<std::string>{"WARNING Exporter: Album 'Plain' stays on Orvo Server " + d + row.after})
            << run.out;
        EXPECT_EQ(Held(d).albums.size(), 1u);
    }
}

// An album that did not reach a destination it was meant for makes the exit code 1, also when
// only warnings say so: a destination that fails every album, one that does not connect.
TEST_F(CommandsE2ETest, AnAlbumThatReachedNoDestinationMeantForItIsExitCodeOne) {
    const SimLibrary source = libraryOf({kA, kB});
    const std::string s = Address(source), good = Address(SimLibrary()),
                      failing =
                          Address(SimLibrary(), Faults({{RequestKind::CreateAlbum, FaultAction::Error}})),
                      refusing = Refusing();
    const struct {
        const char* name;
        std::string second;
        size_t warnings;
    } rows[] = {{"every album fails there", failing, 2}, {"it does not connect", refusing, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LodkitResult run =
            RunLodkit({"-S", s, "-D", good, row.second, "-Clone", temp_.path()}, folder_.path());
        EXPECT_EQ(Starting(run.out, {"ERROR"}), std::vector<std::string>{});
        EXPECT_EQ(Starting(run.out, {"WARNING Multi Exporter"}).size(), row.warnings) << run.out;
        EXPECT_EQ(run.exitCode, 1);
    }
    EXPECT_EQ(orvosim::compareLibraries(source, Held(good)), std::vector<std::string>{});
}

// A destination that is the source, by its address or, once connected, by its serial number, is a
// command-line error before anything is deleted, also by a Clean asked for before the Clone.
TEST_F(CommandsE2ETest, ADestinationThatIsTheSourceIsACommandLineError) {
    SimLibrary lib = libraryOf({kA, kB});
    lib.serialNumber = "SN-SOURCE";
    const std::string s = Address(lib);
    const std::string t = Address(lib);  // the same server, as another address reaches it
    const SimLibrary others = libraryOf({kC});
    const std::string other = Address(others);
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string destination;
    } rows[] = {
        {"the same address, with a Clean first", {"-S", s, "-D", s, "-Clean", "-Clone", temp_.path()}, s},
        {"the same address among others", {"-S", s, "-D", other, s, "-Clone", temp_.path()}, s},
        {"the same serial number", {"-S", s, "-D", t, "-Clone", temp_.path()}, t},
        {"the same serial number, with a Clean first",
         {"-S", s, "-D", other, t, "-Clean", "-Clone", temp_.path()},
         t},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LodkitResult run = RunLodkit(row.args, folder_.path());
        EXPECT_EQ(run.exitCode, 2) << run.out;
        EXPECT_NE(run.out.find("Incorrect command line options for Clone. The destination " +
                               row.destination + " is the source.\r\n\r\n"),
                  std::string::npos)
            << run.out;
        EXPECT_TRUE(Starting(run.out, {"Cleaner: Deleting", "Cloner: Cloning"}).empty()) << run.out;
        EXPECT_EQ(orvosim::compareLibraries(lib, Held(s)), std::vector<std::string>{});
        EXPECT_EQ(orvosim::compareLibraries(lib, Held(t)), std::vector<std::string>{});
        EXPECT_EQ(orvosim::compareLibraries(others, Held(other)), std::vector<std::string>{});
    }
}

// An option is recognised only where an argument begins with it: a temp folder whose name holds
// " -clean " or " -backup E" is that folder, and no command but the Clone runs.
TEST_F(CommandsE2ETest, AnOptionsNameInsideTheTempFolderIsPartOfIt) {
    const SimLibrary source = libraryOf({kA, kB});
    const std::string s = Address(source);
    for (const char* name : {"my -clean folder", "x -backup E"}) {
        SCOPED_TRACE(name);
        const std::string d = Address(libraryOf({kC}));
        TempFolder temp;
        LodkitResult run = Lodkit({"-S", s, "-D", d, "-Clone", temp / name});
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_TRUE(Starting(run.out, {"Cleaner", "Backup", "WARNING", "ERROR"}).empty()) << run.out;
        EXPECT_EQ(Starting(run.out, {"Cloner: Cloning"}).size(), 2u) << run.out;
        EXPECT_EQ(orvosim::compareLibraries(libraryOf({kA, kB, kC}), Held(d)), std::vector<std::string>{});
        // The clone made that folder for its files, and no other.
        EXPECT_EQ(EntryNames(temp.path()), std::vector<std::string>{name});
        EXPECT_EQ(EntryNames(temp / name), std::vector<std::string>{});
    }
}

// Every requested command's options are checked before the first runs: a Clean asked for with a
// Clone or a Verify whose source was forgotten deletes nothing, and exit code 2 says nothing ran.
TEST_F(CommandsE2ETest, AnIncompleteRequestDeletesNothing) {
    const SimLibrary lib = libraryOf({kA, kB});
    const std::string d = Address(lib);
    const struct {
        std::vector<std::string> args;
        std::string command;
    } rows[] = {
        {{"-D", d, "-Clean", "-Clone", temp_.path()}, "Clone"},
        {{"-D", d, "-Clean", "-Verify"}, "Verify"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        LodkitResult run = RunLodkit(row.args, folder_.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out,
                  "Incorrect command line options for " + row.command + ".\r\n\r\n" + ExpectedHelpText());
        EXPECT_EQ(orvosim::compareLibraries(lib, Held(d)), std::vector<std::string>{});
    }
}

// A destination whose album list cannot be read ends the clone before anything is downloaded.
TEST_F(CommandsE2ETest, ADestinationWhoseAlbumsCannotBeReadEndsTheClone) {
    const std::string s = Address(libraryOf({kA}));
    const std::string d = Address(SimLibrary(), Faults({{RequestKind::CacheOpen, FaultAction::Error}}));
    LodkitResult run = Lodkit({"-S", s, "-D", d, "-Clone", temp_.path()});
    EXPECT_EQ(Starting(run.out, {"ERROR"}).size(), 1u) << run.out;
    EXPECT_TRUE(Starting(run.out, {"Importer: Getting", "Cloner: 1 albums"}).empty()) << run.out;
    EXPECT_EQ(run.exitCode, 1);
}

// The console closed in mid-run, as `lodkit ... | head -c 300` does: the run goes on to its end
// quietly, every album arrives whole, the temp folder is left empty and the log has the summary.
TEST_F(CommandsE2ETest, AClosedConsolePipeEndsNothing) {
    std::vector<AlbumPlan> albums;
    for (char t = 'A'; t <= 'D'; ++t) albums.push_back({std::string(1, t), std::string("cd0") + t, "MMMM"});
    const SimLibrary source = libraryOf(albums);
    const std::string s = Address(source), d = Address(SimLibrary());
    LodkitResult run = RunLodkitHead({"-S", s, "-D", d, "-Clone", temp_.path()}, folder_.path(), 300);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
    std::string log;
    for (const std::string& name : EntryNames(folder_.path())) log += TempFolder::Read(folder_ / name);
    EXPECT_NE(log.find("Completed with 0 Errors and 0 Warnings"), std::string::npos) << log;
}

// A destination's own disc that shares the source album's key (its CDDB id, or with
// -NoCuratorDuplicates its title, artist and genre) and its generic track names, but not their
// lengths, is another disc: it is held for what it is, nothing of it is deleted, and a rerun
// changes nothing.
TEST_F(CommandsE2ETest, ADiscOfTheSameKeyAndTrackNamesIsNoCopyWhenItsLengthsDiffer) {
    const struct {
        const char* name;
        AlbumPlan source, there;
        bool noDuplicates;
    } rows[] = {
        {"a shared CDDB id", discOf("Disc One", "8a0b0c0d", 12, 200, 0, "Artist One", "Rock"),
         discOf("Disc Two", "8a0b0c0d", 7, 150, 1, "Artist Two", "Pop"), false},
        {"no id, the same names", discOf("Unknown Album", "", 12, 200),
         discOf("Unknown Album", "", 9, 150, 1), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SimLibrary theirs = libraryOf({row.there});
        const std::string s = Address(libraryOf({row.source})), d = Address(theirs);
        std::vector<std::string> args = {"-S", s, "-D", d, "-Clone", temp_.path()};
        if (row.noDuplicates) args.push_back("-NoCuratorDuplicates");
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            LodkitResult result = Lodkit(args);
            EXPECT_EQ(result.exitCode, 0);
            EXPECT_EQ(Starting(result.out, {"WARNING", "ERROR", "Cloner: 0"}),
                      (std::vector<std::string>{"WARNING Exporter: Album " + row.source.title +
                                                    " already exists. It will not be transferred.",
                                                "Cloner: 0 albums will be cloned."}))
                << result.out;
            EXPECT_EQ(orvosim::compareLibraries(theirs, Held(d)), std::vector<std::string>{});
        }
    }
}

// Three discs of one title, artist and genre with generic track names, against a destination that
// holds a copy of the third and a disc of its own: the copy holds the third, the own disc (another
// album of those names) holds the first, the second is sent; the own disc stays as it was, and a
// rerun changes nothing.
TEST_F(CommandsE2ETest, AnOwnDiscIsNeverTakenForTheCopyOfADiscOfItsNames) {
    const AlbumPlan twelve = discOf("Unknown Album", "", 12, 200),
                    ten = discOf("Unknown Album", "", 10, 180, 1),
                    eight = discOf("Unknown Album", "", 8, 160, 2),
                    own = discOf("Unknown Album", "", 5, 150, 3);
    const std::string s = Address(libraryOf({twelve, ten, eight})), d = Address(libraryOf({eight, own}));
    const std::vector<std::string> args = {"-S", s, "-D", d, "-Clone", temp_.path(), "-NoCuratorDuplicates"};
    LodkitResult run = Lodkit(args);
    EXPECT_EQ(Starting(run.out, {"WARNING", "ERROR", "Cloner: 1"}),
              (std::vector<std::string>{
                  "WARNING Exporter: Album Unknown Album already exists. It will not be transferred.",
                  "WARNING Exporter: Album Unknown Album already exists. It will not be transferred.",
                  "Cloner: 1 albums will be cloned."}))
        << run.out;
    const std::vector<std::string> expected = {"Unknown Album: 8 x 160", "Unknown Album: 5 x 150",
                                               "Unknown Album: 10 x 180"};
    EXPECT_EQ(discsOf(Held(d)), expected);
    EXPECT_EQ(orvosim::compareLibraries(libraryOf({eight, own, ten}), Held(d)), std::vector<std::string>{});

    run = Lodkit(args);
    EXPECT_EQ(Starting(run.out, {"Cloner: 0"}), std::vector<std::string>{"Cloner: 0 albums will be cloned."});
    EXPECT_EQ(discsOf(Held(d)), expected);
}

// A clone killed (kill -9) while the 11th track of the first of two discs of one name is sent
// leaves that disc's first 10 tracks, and its album folder in its own folder in the temp folder. The
// rerun in the same temp folder removes that folder, takes the 10 tracks for the first disc's copy cut short
// (not for the second disc, whose names they hold but not its lengths), replaces them and sends both discs
// whole; a rerun after it changes nothing.
TEST_F(CommandsE2ETest, APartialCopyOfOneDiscNeverStandsForAnother) {
    const AlbumPlan a = discOf("Unknown Album", "", 12, 200), b = discOf("Unknown Album", "", 10, 180, 1);
    const SimLibrary source = libraryOf({a, b});
    const std::string s = Address(source);
    orvosim::SimServer* destination =
        Serve(SimLibrary(), Faults({{RequestKind::AddTrack, FaultAction::StallMidTransfer, 10, 1, 500}}));
    ASSERT_NE(destination, nullptr);
    const std::string d = destination->options().address;
    auto eleventhUpload = [&] { return StalledAtUpload(*destination, 11); };
    const std::vector<std::string> args = {"-S", s, "-D", d, "-Clone", temp_.path(), "-NoCuratorDuplicates"};
    LodkitResult run = RunLodkitKilledWhen(args, folder_.path(), eleventhUpload);
    ASSERT_EQ(run.exitCode, -1) << run.out;  // killed
    ASSERT_EQ(discsOf(Held(d)), std::vector<std::string>{"Unknown Album: 10 x 200"});
    const std::vector<std::string> left = EntryNames(temp_.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".lodkit-clone-", 0), 0u) << left[0];
    EXPECT_EQ(EntryNames(temp_ / left[0]), (std::vector<std::string>{"Unknown Album", "lodkit-clone"}));

    run = Lodkit(args);
    EXPECT_EQ(Starting(run.out, {"WARNING", "ERROR", "Cloner: 2"}),
              (std::vector<std::string>{"WARNING Exporter: Album Unknown Album holds 10 of its 12 tracks on "
                                        "Orvo Server " +
                                            d + ". It will be removed and transferred again.",
                                        "Cloner: 2 albums will be cloned."}))
        << run.out;
    EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});

    run = Lodkit(args);
    EXPECT_EQ(Starting(run.out, {"Cloner: 0"}), std::vector<std::string>{"Cloner: 0 albums will be cloned."});
    EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});
}

// The incomplete copy is deleted once its album is fetched; when the destination then drops the
// new copy's upload, the Error says that the copy was removed and the album is not there now, and
// the rerun sends it whole.
TEST_F(CommandsE2ETest, AFailedReplacementSaysTheAlbumIsNotThereAndTheRerunSendsIt) {
    const SimLibrary source = libraryOf({{"A", "cd0a", "MMM"}});
    const std::string s = Address(source);
    const std::string d = Address(libraryOf({{"A", "cd0a", "M"}}),
                                  Faults({{RequestKind::AddTrack, FaultAction::DropMidTransfer, 1, 1, 500}}));
    LodkitResult run = Lodkit({"-S", s, "-D", d, "-Clone", temp_.path()});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> errors =
        Starting(run.out, {"ERROR", "Exporter Error", "\tExporter Error"});
    ASSERT_EQ(errors.size(), 3u) << run.out;
    EXPECT_EQ(errors[0], "ERROR Cloner Error: Failed to clone the album.");
    EXPECT_EQ(errors[1], "\tExporter Error: Failed to export album A.");
    EXPECT_EQ(errors[2], "\tExporter Error: The incomplete copy of album 'A' was removed from Orvo Server " +
                             d + " to be replaced, and the album is not there now.");
    EXPECT_TRUE(Held(d).albums.empty());

    run = Lodkit({"-S", s, "-D", d, "-Clone", temp_.path()});
    EXPECT_EQ(Starting(run.out, {"WARNING", "ERROR"}), std::vector<std::string>{}) << run.out;
    EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});
}

// A source that stops answering while an album that replaces an incomplete copy is fetched ends
// the clone with its failure, at the socket's time-out (30 s, the program's own); the Error says
// that the incomplete copy stays on the destination, and it does.
TEST_F(CommandsE2ETest, ASourceLostWhileAReplacementIsFetchedSaysTheIncompleteCopyStays) {
    const std::string s =
        Address(libraryOf({{"A", "cd0a", "MMM"}}), Faults({{RequestKind::TrackFile, FaultAction::Hang, 1}}));
    const SimLibrary cut = libraryOf({{"A", "cd0a", "M"}});
    const std::string d = Address(cut);
    LodkitResult run = RunLodkit({"-S", s, "-D", d, "-Clone", temp_.path()}, folder_.path(), 120000);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> errors = Starting(run.out, {"ERROR", "\t"});
    ASSERT_GE(errors.size(), 2u) << run.out;
    EXPECT_EQ(errors.front(), "ERROR Importer Error: Failed to import album 'A'.") << run.out;
    EXPECT_EQ(errors.back(), "\tExporter Error: Album 'A' was not replaced on Orvo Server " + d +
                                 ". Its incomplete copy stays there.")
        << run.out;
    EXPECT_EQ(orvosim::compareLibraries(cut, Held(d)), std::vector<std::string>{});
}

// Ctrl-C while an upload waits for a destination that has stopped answering (a stopped process)
// ends the run at once, as the user's abort, not after the request wait of a clean-up that
// reconnects to it: the destination is asked nothing more, and the album half sent is named as
// left there.
TEST_F(CommandsE2ETest, CtrlCDuringAnUploadToAStoppedDestinationEndsTheRunAtOnce) {
    const std::string s = Address(libraryOf({kA, kB}));
    orvosim::SimServer* stopped = Serve(SimLibrary(), Faults({{RequestKind::AddTrack, FaultAction::Hang}}));
    ASSERT_NE(stopped, nullptr);
    const std::string d = stopped->options().address;
    std::chrono::steady_clock::time_point interrupted;
    auto uploading = [&] {
        interrupted = std::chrono::steady_clock::now();
        return Asked(*stopped, "AddTrackRequest") > 0;
    };
    LodkitResult run =
        RunLodkitInterrupted({"-S", s, "-D", d, "-Clone", temp_.path()}, folder_.path(), uploading, 60000);
    ASSERT_FALSE(run.timedOut);
    // The request wait of the clean-up that once reconnected is 20 s.
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(10));
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_EQ(Starting(run.out, {"ERROR", "WARNING"}),
              (std::vector<std::string>{"WARNING Exporter: Album 'A' stays on Orvo Server " + d +
                                            " as far as it was sent, and may be incomplete there.",
                                        "ERROR Exporter Error: Export has been aborted."}))
        << run.out;
    EXPECT_TRUE(Starting(run.out, {"Exporter: Removing albums"}).empty()) << run.out;
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
}

// Ctrl-C while the second album's last track goes to a destination that froze in mid-upload (it
// takes no more bytes and answers nothing) ends the run as the user's abort, whether the rest of
// the track and the abort chunk fit into the system's buffers or the sender waits for room: the
// frozen destination gets no new connection and no clean-up, and the album half sent is named.
TEST_F(CommandsE2ETest, CtrlCDuringAnUploadToADestinationThatFrozeInMidTrackEndsTheRunAtOnce) {
    const struct {
        const char* name;
        std::size_t trackBytes;  // of the track the destination freezes in
        std::uint32_t atByte;    // where it freezes
        bool second;             // a second destination, that answers
        std::string error;
    } rows[] = {
        {"the rest fits into the buffers", 200000, 65536, false,
         "ERROR Exporter Error: Export has been aborted."},
        {"the sender waits for room", 16 << 20, 0, false, "ERROR Exporter Error: Export has been aborted."},
        {"the rest fits, beside another destination", 200000, 65536, true,
         "ERROR Multi Exporter Error: Multiple export has been aborted."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SimLibrary source = libraryOf({kA, kB});
        source.albums[1].tracks[1].media = std::string(row.trackBytes, 'x');
        const std::string s = Address(source);
        // The fourth upload is album B's second track.
        orvosim::SimServer* frozen = Serve(
            SimLibrary(), Faults({{RequestKind::AddTrack, FaultAction::HangMidTransfer, 3, 1, row.atByte}}));
        ASSERT_NE(frozen, nullptr);
        const std::string d = frozen->options().address;
        std::vector<std::string> args = {"-S", s, "-D", d};
        if (row.second) args.push_back(Address(SimLibrary()));
        args.insert(args.end(), {"-Clone", temp_.path()});
        auto connections = [&] { return Asked(*frozen, "<connect>"); };
        int connectedBefore = -1;  // when the signal went
        std::chrono::steady_clock::time_point interrupted;
        auto froze = [&] {
            if (Asked(*frozen, "AddTrackRequest") != 4) return false;
            const SimLibrary held = frozen->library();  // the track it began is dropped as it freezes
            if (held.albums.size() != 2 || held.albums[1].tracks.size() != 1) return false;
            connectedBefore = connections();
            interrupted = std::chrono::steady_clock::now();
            return true;
        };
        LodkitResult run = RunLodkitInterrupted(args, folder_.path(), froze, 60000);
        ASSERT_FALSE(run.timedOut);
        // Far below the 20 s request wait that a reconnection to the frozen destination costs.
        EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(10));
        EXPECT_EQ(run.exitCode, 130);
        EXPECT_EQ(connections(), connectedBefore);
        EXPECT_EQ(Starting(run.out, {"ERROR", "WARNING"}),
                  (std::vector<std::string>{"WARNING Exporter: Album 'B' stays on Orvo Server " + d +
                                                " as far as it was sent, and may be incomplete there.",
                                            row.error}))
            << run.out;
        const std::vector<std::string> shown = Shown(run.out);
        const auto sending = std::find(shown.begin(), shown.end(), "Exporter: Sending 2 of 2 'T2'.");
        ASSERT_NE(sending, shown.end()) << run.out;
        for (auto line = sending; line != shown.end(); ++line) {
            EXPECT_EQ(line->find("Exporter: Connecting to Orvo Server"), std::string::npos) << *line;
            EXPECT_EQ(line->find("transfer error"), std::string::npos) << *line;
        }
        EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
    }
}

// A destination that stops answering at the end of an album's changes is lost there, at the one
// time-out of that wait (30 s): the next album is not fetched, the album is named as left, and
// the run ends with the failure. The wait is the program's own, which a test cannot shorten.
TEST_F(CommandsE2ETest, AStopAtTheEndOfAnAlbumsChangesEndsTheCloneAtItsTimeOut) {
    orvosim::SimServer* source = Serve(libraryOf({kA, kB}));
    ASSERT_NE(source, nullptr);
    const std::string d = Address(SimLibrary(), Faults({{RequestKind::EndChanges, FaultAction::Hang}}));
    LodkitResult run =
        RunLodkit({"-S", source->options().address, "-D", d, "-Clone", temp_.path()}, folder_.path(), 120000);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Asked(*source, "TrackFileRequest"), 2);  // the first album's only
    EXPECT_TRUE(Starting(run.out, {"Cloner: Cloning 2"}).empty()) << run.out;
    EXPECT_EQ(Starting(run.out, {"WARNING", "ERROR"}),
              (std::vector<std::string>{"WARNING Exporter: Album 'A' stays on Orvo Server " + d +
                                            " as far as it was sent, and may be incomplete there.",
                                        "ERROR Exporter Error: Failed to export album A."}))
        << run.out;
}

// Ctrl-C between two albums, while the first album's changes end (an answer the destination is
// slow to give), begins no further album: the next "Cloning" line never shows, nothing of the second
// album is fetched, and the first stays whole.
TEST_F(CommandsE2ETest, CtrlCBetweenTwoAlbumsBeginsNoOther) {
    orvosim::SimServer* source = Serve(libraryOf({kA, kB}));
    ASSERT_NE(source, nullptr);
    orvosim::FaultRule slowEnd{RequestKind::EndChanges, FaultAction::Late, 0, 1};
    slowEnd.lateMs = 5000;  // far beyond the signal's way to the program on a busy machine
    orvosim::SimServer* destination = Serve(SimLibrary(), Faults({slowEnd}));
    ASSERT_NE(destination, nullptr);
    auto ending = [&] { return Asked(*destination, "EndChangesMessage") > 0; };
    LodkitResult run = RunLodkitInterrupted(
        {"-S", source->options().address, "-D", destination->options().address, "-Clone", temp_.path()},
        folder_.path(), ending);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_EQ(Starting(run.out, {"ERROR", "WARNING", "Cloner: Cloning"}),
              (std::vector<std::string>{"Cloner: Cloning 1 of 2 'A'.",
                                        "ERROR Importer Error: Import has been aborted."}))
        << run.out;
    EXPECT_EQ(Asked(*source, "TrackFileRequest"), 2);
    EXPECT_EQ(orvosim::compareLibraries(libraryOf({kA}), destination->library()), std::vector<std::string>{});
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
}

// The operator's folders in the temp folder stay as they are, whatever they are called and hold:
// folders of the source's album titles (and of a title with "(1)") holding files named as track
// files are, in a Clone into that folder, a bare -Clone run from it, and a Clone killed in mid-album
// there and run again, whose rerun removes what the killed one left, saying so. Nothing of the
// program's is left there after any of them.
TEST_F(CommandsE2ETest, TheOperatorsFoldersInTheTempFolderStay) {
    const SimLibrary source =
        libraryOf({{"Abbey Road", "cd01", "MM"}, {"Holiday", "cd02", "M"}, {"Album 1", "cd03", "M"}});
    const std::vector<std::pair<std::string, std::vector<std::string>>> mine = {
        {"Abbey Road", {"01_Come Together.mp3", "02_Something.mp3"}},
        {"Holiday", {"20231224_153000.jpg"}},
        {"Album 1(1)", {"01_notes.txt"}},
    };
    const struct {
        const char* name;
        bool bare;    // -Clone without a value, run from the folder
        bool killed;  // a first run is killed in the second track's download
    } rows[] = {
        {"a Clone into the folder", false, false},
        {"a bare -Clone from the folder", true, false},
        {"a Clone killed in mid-album, then again", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder music;
        for (const auto& [folder, files] : mine) {
            std::filesystem::create_directory(music / folder);
            for (const std::string& file : files) TempFolder::Write(music / folder + "/" + file, "mine");
        }
        const orvosim::FaultPlan stall =
            Faults({{RequestKind::TrackFile, FaultAction::StallMidTransfer, 1, 1, 100}});
        orvosim::SimServer* s = Serve(source, row.killed ? stall : orvosim::FaultPlan());
        ASSERT_NE(s, nullptr);
        const std::string d = Address(SimLibrary());
        std::vector<std::string> args = {"-S", s->options().address, "-D", d, "-Clone"};
        if (!row.bare) args.push_back(music.path());
        const std::string cwd = row.bare ? music.path() : folder_.path();
        std::vector<std::string> removed;
        if (row.killed) {
            auto secondDownload = [&] { return Asked(*s, "TrackFileRequest") == 2; };
            LodkitResult killed = RunLodkitKilledWhen(args, cwd, secondDownload);
            ASSERT_EQ(killed.exitCode, -1) << killed.out;
            for (const std::string& name : EntryNames(music.path())) {
                if (name.rfind(".lodkit-clone-", 0) == 0)
                    removed.push_back("Cloner: Removed the folder '" + (music / name) +
                                      "', left by a clone that did not end.");
            }
            ASSERT_EQ(removed.size(), 1u);
        }
        LodkitResult run = RunLodkit(args, cwd);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(Starting(run.out, {"Cloner: Removed", "WARNING", "ERROR"}), removed) << run.out;
        EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});
        std::vector<std::string> folders;
        for (const auto& entry : std::filesystem::directory_iterator(music.path())) {
            if (!entry.is_regular_file()) folders.push_back(entry.path().filename());  // the log is a file
        }
        std::sort(folders.begin(), folders.end());
        EXPECT_EQ(folders, (std::vector<std::string>{"Abbey Road", "Album 1(1)", "Holiday"}));
        for (const auto& [folder, files] : mine) {
            if (!std::filesystem::is_directory(music / folder)) continue;  // named missing above
            EXPECT_EQ(EntryNames(music / folder), files) << folder;
            for (const std::string& file : files)
                EXPECT_EQ(TempFolder::Read(music / folder + "/" + file), "mine");
        }
    }
}

// A Clean before a Clone whose temp folder cannot be made deletes nothing: the Error says which
// folder, and no command runs.
TEST_F(CommandsE2ETest, ACleanBeforeACloneThatCannotStartDeletesNothing) {
    ::unsetenv("LODKIT_DRIVE_Q");
    const SimLibrary lib = libraryOf({kA, kB});
    const std::string s = Address(libraryOf({kC}));
    TempFolder::Write(temp_ / "file", "mine");
    const struct {
        const char* name;
        std::string temp, shown, why;
    } rows[] = {
        {"a drive letter no variable maps", "Q", "Q:",
         "The drive Q: is not mapped to a folder. Set LODKIT_DRIVE_Q to the folder that stands for it."},
        {"two levels below a missing folder", temp_ / "a/b", temp_ / "a/b", "No such file or directory."},
        {"a folder below a file", temp_ / "file/x", temp_ / "file/x", "Not a directory."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string d = Address(lib);
        LodkitResult run =
            RunLodkit({"-S", s, "-D", d, "-Clean", "-Clone", row.temp, "-Verify"}, folder_.path());
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_EQ(Starting(run.out, {"ERROR", "WARNING", "Cleaner", "Cloner", "Verifier"}),
                  std::vector<std::string>{"ERROR Cloner Error: The folder '" + row.shown +
                                           "' does not exist and could not be created."})
            << run.out;
        EXPECT_NE(run.out.find("\r\n\t" + row.why + "\r\n"), std::string::npos) << run.out;
        EXPECT_EQ(orvosim::compareLibraries(lib, Held(d)), std::vector<std::string>{});
    }
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{"file"});
}

// A Clean before a Clone whose temp drive has room for the clone's folder but not for the largest
// source album deletes nothing: after the Clean every source album would be sent, so the room is
// checked before it; the Error says how much is needed, and no command runs. With room, the same
// run cleans and clones, each source album's tracks read once.
TEST_F(CommandsE2ETest, ACleanBeforeACloneWithoutRoomDeletesNothing) {
    const SimLibrary source = libraryOf({kA, {"Long", "cd0l", "MMMM", "Artist", "Rock", false, 40}});
    const SimLibrary held = libraryOf({{"Stale", "cd99"}, kB});
    FakeDrives drives;
    drives.Size(temp_.path(), 65536);
    const std::string s = Address(source), d = Address(held);
    LodkitResult run = Lodkit({"-S", s, "-D", d, "-Clean", "-Clone", temp_.path(), "-Verify"});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_EQ(Starting(run.out, {"ERROR", "WARNING", "Cleaner", "Cloner", "Verifier"}),
              std::vector<std::string>{"ERROR Cloner Error: Not enough disk space on " + temp_.path() +
                                       ". Require 3 Mb, only 0 Mb free."})
        << run.out;
    EXPECT_EQ(orvosim::compareLibraries(held, Held(d)), std::vector<std::string>{});
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});

    // With room: the source is asked no more than by a clone alone to an empty destination.
    drives.Size(temp_.path(), 16 * 1048576);
    orvosim::SimServer* cleaned = Serve(source);
    orvosim::SimServer* alone = Serve(source);
    ASSERT_NE(cleaned, nullptr);
    ASSERT_NE(alone, nullptr);
    run = Lodkit({"-S", cleaned->options().address, "-D", d, "-Clean", "-Clone", temp_.path()});
    EXPECT_EQ(Starting(run.out, {"ERROR", "WARNING", "Completed"}), std::vector<std::string>{kNoneWrong})
        << run.out;
    EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});
    const std::string empty = Address(SimLibrary());
    run = Lodkit({"-S", alone->options().address, "-D", empty, "-Clone", temp_.path()});
    EXPECT_EQ(Starting(run.out, {"ERROR", "WARNING", "Completed"}), std::vector<std::string>{kNoneWrong})
        << run.out;
    EXPECT_EQ(Asked(*cleaned, "SEARCH"), Asked(*alone, "SEARCH"));
}

// A signal that was ignored when the program started (a hang-up under nohup, Ctrl-C or Ctrl-\ for
// a job a shell started in the background) ends nothing: sent while the clone waits for the
// destination, the clone completes.
TEST_F(CommandsE2ETest, ASignalIgnoredAtTheStartEndsNothing) {
    const SimLibrary source = libraryOf({kA, kB});
    const std::string s = Address(source);
    const struct {
        const char* name;
        int sig;
    } rows[] = {{"a hang-up under nohup", SIGHUP},
                {"Ctrl-C for a background job", SIGINT},
                {"Ctrl-\\ for a background job", SIGQUIT}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The second album's creation is answered late, so that the signal finds the clone waiting.
        orvosim::FaultRule late{RequestKind::CreateAlbum, FaultAction::Late, 1, 1};
        late.lateMs = 1000;
        orvosim::SimServer* destination = Serve(SimLibrary(), Faults({late}));
        ASSERT_NE(destination, nullptr);
        auto waiting = [&] { return Asked(*destination, "CreateAlbumRequest") == 2; };
        bool sent = false;
        LodkitResult run =
            RunLodkitSignalledWhen({"-S", s, "-D", destination->options().address, "-Clone", temp_.path()},
                                   folder_.path(), {row.sig}, row.sig, waiting, &sent);
        ASSERT_TRUE(sent);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(Starting(run.out, {"ERROR", "WARNING"}), std::vector<std::string>{}) << run.out;
        EXPECT_EQ(orvosim::compareLibraries(source, destination->library()), std::vector<std::string>{});
    }
}

// A second Clone that uses the temp folder while a first one works there leaves the first one's
// folder and files alone; once the first is killed, the next run removes what it left.
TEST_F(CommandsE2ETest, ACloneBesideAnotherLeavesItsFilesAlone) {
    const SimLibrary source = libraryOf({{"A", "cd0a", "MM"}});
    orvosim::SimServer* stalling =
        Serve(source, Faults({{RequestKind::TrackFile, FaultAction::StallMidTransfer, 1, 1, 100}}));
    ASSERT_NE(stalling, nullptr);
    const std::string d = Address(SimLibrary());
    const std::vector<std::string> first = {"-S",        stalling->options().address, "-D", d, "-Clone",
                                            temp_.path()};
    std::string folder;             // the first one's own folder
    std::vector<std::string> held;  // what it holds while the second runs, and after
    LodkitResult beside;
    auto secondDownload = [&] {
        if (Asked(*stalling, "TrackFileRequest") != 2) return false;
        const std::vector<std::string> names = EntryNames(temp_.path());
        if (names.size() != 1) return true;
        folder = temp_ / names.front();
        held = EntryNames(folder + "/A");
        const std::string other = Address(libraryOf({kB}));
        beside =
            RunLodkit({"-S", other, "-D", Address(SimLibrary()), "-Clone", temp_.path()}, folder_.path());
        return true;  // then the first is killed
    };
    LodkitResult run = RunLodkitKilledWhen(first, folder_.path(), secondDownload);
    ASSERT_EQ(run.exitCode, -1) << run.out;
    ASSERT_FALSE(folder.empty());
    EXPECT_FALSE(held.empty());  // the first track at least
    EXPECT_EQ(beside.exitCode, 0) << beside.out;
    EXPECT_EQ(Starting(beside.out, {"Cloner: Removed", "Cloner: Cloning", "ERROR"}),
              std::vector<std::string>{"Cloner: Cloning 1 of 1 'B'."})
        << beside.out;
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{folder.substr(temp_.path().size() + 1)});
    EXPECT_EQ(EntryNames(folder + "/A"), held);

    run = Lodkit(first);
    EXPECT_EQ(Starting(run.out, {"Cloner: Removed"}),
              std::vector<std::string>{"Cloner: Removed the folder '" + folder +
                                       "', left by a clone that did not end."})
        << run.out;
    EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
}

// A temp folder on a drive that keeps no modes (chmod answers ENOSYS or ENOTSUP, as FUSE drivers of
// FAT sticks do) or no locks (flock answers ENOLCK) serves a Clone as any other, and nothing of the
// run's is left there. One whose chmod fails otherwise ends the Clone before any album with
// Error 147 naming the folder given, the system's reason below it, and leaves nothing.
TEST_F(CommandsE2ETest, ACloneOnADriveThatKeepsNoModesOrLocks) {
    const SimLibrary source = libraryOf({kA, kB});
    const std::string s = Address(source);
    const struct {
        const char* name;
        int chmodError, flockError;
        std::string why;  // the reason of the Error; none when the Clone runs
    } rows[] = {
        {"no modes (ENOTSUP)", ENOTSUP, 0, ""},
        {"no modes (ENOSYS)", ENOSYS, 0, ""},
        {"no locks (ENOLCK)", 0, ENOLCK, ""},
        {"neither", EOPNOTSUPP, ENOLCK, ""},
        {"a mode that cannot be set", EIO, 0, "Input/output error."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder drive;
        FakeDrives fake;
        fake.Limit(drive.path(), row.chmodError, row.flockError);
        const std::string d = Address(SimLibrary());
        // Where locks are refused, the folder a killed run left there is not taken: no lock shows
        // that its run ended.
        const std::string left = ".lodkit-clone-00000000000000b2";
        if (row.flockError != 0) {
            std::filesystem::create_directory(drive / left);
            std::filesystem::permissions(drive / left, std::filesystem::perms::owner_all);
            std::filesystem::create_directory(drive / left + "/First");
            TempFolder::Write(drive / left + "/First/01_T1.mp3", "part");
            TempFolder::Write(drive / left + "/lodkit-clone", "lodkit Clone work folder " + left + "\n");
        }
        LodkitResult run = Lodkit({"-S", s, "-D", d, "-Clone", drive.path()});
        EXPECT_EQ(Starting(run.out, {"Cloner: Removed"}), std::vector<std::string>{}) << run.out;
        if (row.why.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.out;
            EXPECT_EQ(Starting(run.out, {"ERROR", "WARNING"}), std::vector<std::string>{}) << run.out;
            EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});
        } else {
            EXPECT_EQ(run.exitCode, 1) << run.out;
            EXPECT_EQ(Starting(run.out, {"ERROR", "WARNING", "Cloner: Cloning"}),
                      std::vector<std::string>{"ERROR Cloner Error: The folder '" + drive.path() +
                                               "' does not exist and could not be created."})
                << run.out;
            EXPECT_NE(run.out.find("\r\n\t" + row.why + "\r\n"), std::string::npos) << run.out;
            EXPECT_TRUE(Held(d).albums.empty());
        }
        EXPECT_EQ(EntryNames(drive.path()),
                  row.flockError != 0 ? std::vector<std::string>{left} : std::vector<std::string>{});
        if (row.flockError != 0) {
            EXPECT_EQ(TempFolder::Read(drive / left + "/First/01_T1.mp3"), "part");
        }
    }
}

// A Clone killed (kill -9) while an album of an accented title is in flight, its second track of an
// accented name half fetched, leaves its folder, and the rerun removes it, saying so, and clones
// the album.
TEST_F(CommandsE2ETest, AFolderLeftWithAnAccentedAlbumInFlightIsRemovedByTheRerun) {
    SimLibrary source = libraryOf({{"Caf\xE9 0002 \x96 \x80uro \xFC", "cd01", "MM"}});
    source.albums[0].tracks[0].name = "Trk 01 \xE9\xE8";
    source.albums[0].tracks[1].name = "Trk 02 \xE9\xE8";
    orvosim::SimServer* s =
        Serve(source, Faults({{RequestKind::TrackFile, FaultAction::StallMidTransfer, 1, 1, 100}}));
    ASSERT_NE(s, nullptr);
    const std::string d = Address(SimLibrary());
    const std::vector<std::string> args = {"-S", s->options().address, "-D", d, "-Clone", temp_.path()};
    auto secondDownload = [&] { return Asked(*s, "TrackFileRequest") == 2; };
    LodkitResult killed = RunLodkitKilledWhen(args, folder_.path(), secondDownload);
    ASSERT_EQ(killed.exitCode, -1) << killed.out;
    const std::vector<std::string> left = EntryNames(temp_.path());
    ASSERT_EQ(left.size(), 1u);
    const std::string album =
        temp_ / left.front() + "/Caf\xC3\xA9 0002 \xE2\x80\x93 \xE2\x82\xACuro \xC3\xBC";
    EXPECT_EQ(EntryNames(album),
              (std::vector<std::string>{"01_Trk 01 \xC3\xA9\xC3\xA8.mp3", "02_Trk 02 \xC3\xA9\xC3\xA8.mp3"}));

    LodkitResult run = Lodkit(args);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Starting(run.out, {"Cloner: Removed", "WARNING", "ERROR"}),
              std::vector<std::string>{"Cloner: Removed the folder '" + (temp_ / left.front()) +
                                       "', left by a clone that did not end."})
        << run.out;
    EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
}

// A folder of the form of a Clone's own that is not this user's, or not open to this user only, is
// left whole, its right marker notwithstanding, and named once in a Warning.
TEST_F(CommandsE2ETest, AFolderOfTheFormThatIsNotTheProgramsIsLeftAndNamed) {
    const SimLibrary source = libraryOf({kA});
    const std::string s = Address(source);
    const struct {
        const char* name;
        bool chown;  // given to another user (only root can)
        std::filesystem::perms perms;
    } rows[] = {
        {"another user's, open to all", true, std::filesystem::perms::all},
        {"another user's", true, std::filesystem::perms::owner_all},
        {"this user's, open to all", false, std::filesystem::perms::all},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.chown && geteuid() != 0) continue;  // no other owner can be made
        TempFolder temp;
        const std::string name = ".lodkit-clone-00000000000000a1";
        const std::string folder = temp / name;
        std::filesystem::create_directory(folder);
        std::filesystem::create_directory(folder + "/Abbey Road");
        TempFolder::Write(folder + "/Abbey Road/01_Come Together.mp3", "mine");
        TempFolder::Write(folder + "/lodkit-clone", "lodkit Clone work folder " + name + "\n");
        if (row.chown) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
                ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
            ASSERT_EQ(lchown(folder.c_str(), 65534, 65534), 0);
        }
        std::filesystem::permissions(folder, row.perms);
        const std::string d = Address(SimLibrary());
        LodkitResult run = Lodkit({"-S", s, "-D", d, "-Clone", temp.path()});
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(Starting(run.out, {"Cloner: Removed", "WARNING", "ERROR"}),
                  std::vector<std::string>{"WARNING Cloner Warning: The folder '" + folder +
                                           "' is not this program's and has been left as it is."})
            << run.out;
        EXPECT_EQ(orvosim::compareLibraries(source, Held(d)), std::vector<std::string>{});
        EXPECT_EQ(EntryNames(temp.path()), std::vector<std::string>{name});
        EXPECT_EQ(TempFolder::Read(folder + "/Abbey Road/01_Come Together.mp3"), "mine");
    }
}

}  // namespace
