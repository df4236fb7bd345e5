// A Clone between simulated servers whose log file fails under it: every flush failing, or the disk
// filling. The program's command flow runs in this process with the log's device seam (so every
// failure path runs on every machine), and the built program on a real full disk (a small tmpfs in
// a mount namespace of the test's own) where the system allows one to be made.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FaultyDisk.h"
#include "LodkitRun.h"
#include "SimAlbums.h"
#include "SimServers.h"
#include "SlowDisk.h"
#include "TempFolder.h"
#include "program/LKProgram.h"

namespace {

using orvosim::SimLibrary;
using simfixture::AlbumPlan;
using simfixture::libraryOf;

// The source's albums: eight of three tracks each, the first of them on the destination already.
std::vector<AlbumPlan> SourceAlbums() {
    std::vector<AlbumPlan> albums;
    for (char c = 'A'; c <= 'H'; ++c) albums.push_back({std::string(1, c), std::string("cd0") + c, "MMM"});
    return albums;
}

// The number of times what occurs in text.
size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// The console's lines as a terminal leaves them (the text after a line's last carriage return).
std::vector<std::string> Shown(const std::string& out) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = out.find("\r\n"); end != std::string::npos; end = out.find("\r\n", start)) {
        const std::string line = out.substr(start, end - start);
        const size_t cr = line.rfind('\r');
        lines.push_back(cr == std::string::npos ? line : line.substr(cr + 1));
        start = end + 2;
    }
    return lines;
}

// The one log file in folder ("Log for ....txt"); "" when there is none.
std::string LogIn(const std::string& folder) {
    std::string path;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Log for ", 0) == 0) path = entry.path().string();
    }
    return TempFolder::Read(path);
}

// A tmpfs of a few bytes mounted at a folder in a mount namespace of the calling thread's own,
// which the programs it starts inherit; unmounted when the object goes.
class SmallDisk {
  public:
    SmallDisk(const std::string& folder, size_t bytes) : folder_(folder) {
        if (::unshare(CLONE_NEWNS) != 0) {
            why_ = std::string("no mount namespace of its own: ") + std::strerror(errno);
        } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why_ = std::string("mounts not private: ") + std::strerror(errno);
        } else if (::mount("lodkit-small-disk", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                           ("size=" + std::to_string(bytes)).c_str()) != 0) {
            why_ = std::string("no tmpfs: ") + std::strerror(errno);
        } else {
            mounted_ = true;
        }
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Why it could not be mounted.
    const std::string& why() const { return why_; }

  private:
    std::string folder_;
    bool mounted_ = false;
    std::string why_;
};

class LogFailuresE2ETest : public SimServersTest {
  protected:
    void SetUp() override { StartServers(); }

    // Starts a source and a destination that holds its first album (a warning, not an error), and
    // sets the Clone's arguments to them.
    void StartServers() {
        const std::vector<AlbumPlan> albums = SourceAlbums();
        SimLibrary source = libraryOf(albums);
        source.serialNumber = "SIM0000000" + std::to_string(servers_.size() + 1);
        SimLibrary destination = libraryOf({albums.front()});
        destination.serialNumber = "SIM0000000" + std::to_string(servers_.size() + 2);
        destination.nextAlbum += 1000 * (servers_.size() + 1);
        orvosim::SimServer* s = Serve(source);
        orvosim::SimServer* d = Serve(destination);
        ASSERT_TRUE(s != nullptr && d != nullptr);
        destination_ = d;
        args_ = {"-S", s->options().address, "-D", d->options().address, "-Clone", temp_.path()};
    }

    // Runs the command flow in this process, in the test's folder, the log through device; the
    // console's output, and the exit code in code_.
    std::string RunHere(CLogDevice device) {
        std::vector<std::string> words = args_;
        words.insert(words.begin(), "lodkit");
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        CLKOptions options;
        options.Build(static_cast<int>(argv.size()), argv.data());
        char cwd[4096];
        EXPECT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        EXPECT_EQ(::chdir(folder_.path().c_str()), 0);
        std::ostringstream out;
        code_ = RunCommands(options, drivers_, out, LocalNow, std::move(device));
        EXPECT_EQ(::chdir(cwd), 0);
        return out.str();
    }

    // Expects the console of a run whose log could not hold every line: one report of the log's
    // first failure, with why, counted in the summary as the one Error; the run's messages all shown;
    // and at the end the count of lines the log lost.
    static void ExpectReportedOnce(const std::string& out, const std::string& why) {
        EXPECT_EQ(Count(out, "Log Error: Could not write to "), 1u) << out;
        EXPECT_NE(out.find("\r\n\t" + why + ".\r\n"), std::string::npos) << out;
        EXPECT_EQ(Count(out, "\r\nERROR "), 0u) << out;
        EXPECT_NE(out.find("Cloner: Cloning 7 of 7 'H'.\r\n"), std::string::npos) << out;
        const std::vector<std::string> shown = Shown(out);
        ASSERT_GE(shown.size(), 3u) << out;
        EXPECT_EQ(shown[shown.size() - 3], "Completed with 1 Error and and 1 Warning") << out;
        EXPECT_EQ(shown[shown.size() - 2], "");
        EXPECT_NE(shown.back().find(" could not hold "), std::string::npos) << out;
        EXPECT_EQ(shown.back().rfind("Log Error: ", 0), 0u) << out;
    }

    TempFolder folder_;  // the run's current folder: its log goes here
    TempFolder temp_;    // the clone's folder for temporary files
    std::vector<std::string> args_;
    orvosim::SimServer* destination_ = nullptr;  // the Clone's destination
    CLKCommandDrivers drivers_;
    int code_ = -1;
};

// Every flush of the log fails: the log still holds every line of every message (the warning's
// whole block included), the failure is shown once and makes the exit code 1; the same run with
// flushes that work ends with 0.
TEST_F(LogFailuresE2ETest, ACloneWhoseLogFlushesAllFailKeepsEveryMessageAndEndsWithAnError) {
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "every flush fails" : "flushes work");
        if (failing) StartServers();  // a destination that lacks the albums again
        FaultyDisk disk;
        if (failing) disk.FailFlushes(EIO);
        const std::string out = RunHere(CLogDevice{disk.Writer(), disk.Flusher()});
        const std::string log = LogIn(folder_.path());
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directory(folder_.path());
        EXPECT_EQ(code_, failing ? kExitErrors : kExitSuccess) << out;
        if (!failing) {
            EXPECT_EQ(out.find("Log Error"), std::string::npos) << out;
            continue;
        }
        ExpectReportedOnce(out, "Input/output error");
        for (const std::string& line : Shown(out)) {
            if (line.empty() || line[0] == '\t' || line.rfind("Log Error: ", 0) == 0) continue;
            std::string text = line.rfind("WARNING ", 0) == 0 ? line.substr(8) : line;
            const size_t serial = text.find("Serial Number - ");
            if (serial != std::string::npos) text = text.substr(0, serial + 16) + "********.";  // hidden
            EXPECT_NE(log.find(" : " + text + "\r\n"), std::string::npos) << text;
        }
        EXPECT_EQ(Count(log, "**** WARNING START ****\r\n"), 1u) << log;
        EXPECT_EQ(Count(log, "**** WARNING END ****\r\n"), 1u) << log;
    }
}

// The log's disk is as slow as can be, holding the file from its first flush on: the Clone's thread
// never waits on it, so the whole Clone is done while the disk holds; the run ends once the disk lets
// go, with every line in the log and the summary last.
TEST_F(LogFailuresE2ETest, ACloneWhoseLogDiskHoldsTheFileIsNotHeldBackByIt) {
    SlowDisk disk;
    std::string out;
    std::thread run([&] { out = RunHere(CLogDevice{disk.Writer(), disk.Flusher()}); });
    // Every album on the destination, its tracks all there (bounded far above any machine's need).
    bool cloned = false;
    for (int tries = 0; tries < 6000 && !cloned; ++tries) {
        const SimLibrary held = destination_->library();
        cloned = held.albums.size() == SourceAlbums().size();
        for (const auto& album : held.albums) cloned = cloned && album.tracks.size() == 3;
        if (!cloned) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool heldThroughout = disk.Held();
    const int heldWrites = disk.HeldWrites();
    disk.Release();
    run.join();
    EXPECT_TRUE(cloned);
    EXPECT_TRUE(heldThroughout);
    EXPECT_EQ(heldWrites, 0);
    EXPECT_EQ(code_, kExitSuccess) << out;
    const std::vector<std::string> shown = Shown(out);
    ASSERT_GE(shown.size(), 2u) << out;
    EXPECT_EQ(shown[shown.size() - 2], "Completed with 0 Errors and and 1 Warning") << out;
    const std::string log = LogIn(folder_.path());
    EXPECT_NE(log.find(" : Cloner: Cloning 7 of 7 'H'.\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.rfind(" : Completed with 0 Errors and and 1 Warning\r\n\r\n"),
              log.size() - std::string(" : Completed with 0 Errors and and 1 Warning\r\n\r\n").size())
        << log;
}

// The log's disk fills during the Clone, or before its banner is written: the first line that does
// not fit is shown once, with the reason, in the one form ("Log Error:", no "ERROR " before it), the
// Clone runs all the same, and the run ends with an Error and exit code 1; the log holds what fitted.
TEST_F(LogFailuresE2ETest, ACloneWhoseLogFillsItsDiskReportsItOnceAndEndsWithAnError) {
    const struct {
        const char* name;
        size_t room;
    } rows[] = {{"during the run", 1500}, {"before the banner", 10}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.room != rows[0].room) StartServers();  // a destination that lacks the albums again
        FaultyDisk disk;
        disk.Room(row.room);
        const std::string out = RunHere(CLogDevice{disk.Writer(), disk.Flusher()});
        const std::string log = LogIn(folder_.path());
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directory(folder_.path());
        EXPECT_EQ(code_, kExitErrors);
        ExpectReportedOnce(out, "No space left on device");
        EXPECT_LE(log.size(), row.room);
        if (row.room > 100) {
            EXPECT_EQ(log.find(" : Orvo Server Utilities Version"), 17u) << log;
        }
    }
}

// The same with the built program and a real full disk: its log in a tmpfs of 4 KiB.
TEST_F(LogFailuresE2ETest, TheProgramOnAFullDiskReportsItOnceAndEndsWithAnError) {
    const std::string disk = folder_ / "small";
    ASSERT_TRUE(std::filesystem::create_directory(disk));
    SmallDisk small(disk, 4096);
    if (!small.mounted()) GTEST_SKIP() << "no small file system can be made here (" << small.why() << ")";
    const LodkitResult run = RunLodkit(args_, disk);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, kExitErrors) << run.out;
    ExpectReportedOnce(run.out, "No space left on device");
    const std::string log = LogIn(disk);
    EXPECT_LE(log.size(), 4096u);
    EXPECT_EQ(log.find(" : Orvo Server Utilities Version"), 17u) << log;
}

}  // namespace
