// The orvo-sim program: serves a generated library until SIGTERM and dumps it on the way out.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "LibraryCompare.h"
#include "LibraryGenerator.h"
#include "LibraryStore.h"
#include "SimTestClient.h"
#include "TempFolder.h"

namespace {

using namespace orvosim;
using namespace simtest;

// LODKIT_BINARY_DIR is given at build time, so the program is run from the build tree.
const std::string kProgram = std::string(LODKIT_BINARY_DIR) + "/testsupport/orvo-sim";

// A running orvo-sim with its standard output and error on one pipe.
class Program {
  public:
    // If pipe fails, pid_ and err_ stay -1 and no child is started.
    explicit Program(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // In the child, both standard output and standard error go to the pipe's write end;
            // exit code 127 marks a failed exec.
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
            // argv points into args, which the child keeps alive until execv.
            for (std::string& a : args) argv.push_back(&a[0]);
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        ::close(fds[1]);
        err_ = fds[0];
    }
    ~Program() {
        // A child still running after the wait is killed and reaped, so no process outlives the
        // test.
        if (pid_ > 0 && exitCode() == -1) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (err_ >= 0) ::close(err_);
    }
    // The output up to the first line end, or up to the end of the output; waits up to kWaitMs.
    std::string line() {
        std::string out;
        char c;
        pollfd p{err_, POLLIN, 0};
        while (poll(&p, 1, kWaitMs) == 1 && read(err_, &c, 1) == 1 && c != '\n') out.push_back(c);
        return out;
    }
    // The exit code once the program ended within kWaitMs; -1 otherwise.
    int exitCode() {
        // Polls every 10 ms. Once known, code_ is kept and later calls return it at once. A child
        // ended by a signal gives 128.
        for (int waited = 0; waited < kWaitMs && code_ == -1; waited += 10) {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return code_;
    }
    void terminate() { kill(pid_, SIGTERM); }

  private:
    pid_t pid_ = -1;  // the child
    int err_ = -1;    // read end of its standard error
    int code_ = -1;   // exit code once known
};

TEST(OrvoSimProgram, ServesAThousandAlbumsWithFaultsAndDumpsOnExit) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string dump = folder / "dump";
    std::string address, serving;
    std::unique_ptr<Program> sim;
    // Tries up to 54 addresses in turn until one serves. A program whose first line lacks
    // "serving" is destroyed, and so killed, when the next one replaces it.
    for (int n = 200; n < 254 && serving.find("serving") == std::string::npos; ++n) {
        address = "127.0.2." + std::to_string(n);
        sim = std::make_unique<Program>(
            std::vector<std::string>{"--address", address, "--generate", "1000,2,64", "--serial", "PROG1",
                                     "--fault", "delete-track:error:0:1", "--dump-on-exit", dump});
        serving = sim->line();
    }
    // 1000 albums of 2 tracks make the 2000 tracks in the message.
    ASSERT_NE(serving.find("serving 1000 albums (2000 tracks) on " + address), std::string::npos) << serving;
    SimLibrary expected = generateLibrary({1000, 2, 64});

    TestClient rc;
    ASSERT_EQ(rc.connect(address, 6789), 0);
    SimPacket reply = exchange(rc, request("CONFIG", {{"READ", "Information"}, {"ITEM", "SerialNumber"}}));
    EXPECT_EQ(paramTexts(reply).back(), "HAS=PROG1");
    size_t pages = 0;
    std::vector<SimParam> entries = listCache(rc, openAlbumCache(rc), &pages);
    // The cache lists five entries per album, 5000 for 1000 albums. The last album's entries start
    // at 4995, and its title is the second of them.
    ASSERT_EQ(entries.size(), 5000u);
    EXPECT_EQ(entries[4995 + 1].value, expected.albums.back().title);
    // The selected fault: the first delete fails, the second goes through.
    std::string track = std::to_string(expected.albums[0].tracks[0].id);
    // The rule delete-track:error:0:1 skips no requests and fails one.
    EXPECT_EQ(exchange(rc, request("DELETE", {{"TRACK", ""}, {"ID", track}})).params.at(0).tag, "ERROR");
    EXPECT_EQ(exchange(rc, request("DELETE", {{"TRACK", ""}, {"ID", track}})).params.at(0).tag, "OK");
    // expected mirrors the delete so the dump can be compared with it.
    expected.deleteTrack(expected.albums[0].tracks[0].id);

    TestClient pm;
    ASSERT_EQ(pm.connect(address, 6732), 0);
    EXPECT_FALSE(pm.readSome().empty());  // the greeting
    const SimTrack& t = expected.albums[1].tracks[0];
    ASSERT_TRUE(pm.send(message(pm::kTrackFileRequest).u32(t.id).bytes()));
    // The reply holds 16 bytes before the 64 media bytes.
    EXPECT_EQ(pm.readExact(8 + 8 + 64).substr(16), t.media);

    sim->terminate();
    // After SIGTERM the program dumps the library and exits with 0.
    EXPECT_EQ(sim->exitCode(), 0);
    SimLibrary dumped;
    std::string error;
    ASSERT_TRUE(loadLibrary(dump, &dumped, &error)) << error;
    // The first option makes ids count, so the dump must keep the generated ids.
    EXPECT_TRUE(compareLibraries(expected, dumped, CompareOptions{true, false, false}).empty());
    EXPECT_EQ(dumped.serialNumber, "PROG1");
}

TEST(OrvoSimProgram, ComparesTwoDumpedLibraries) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const SimLibrary lib = generateLibrary({4, 3, 32});
    SimLibrary changed = lib;
    changed.albums[2].tracks[1].media[5] ^= 1;
    std::string error;
    for (const auto& [name, library] :
         {std::make_pair("a", lib), std::make_pair("b", lib), std::make_pair("c", changed)})
        ASSERT_TRUE(dumpLibrary(library, folder / name, &error)) << error;

    // In compare mode, the exit code is 0 when both dumps hold the same library.
    Program same({"--compare", folder / "a", folder / "b"});
    EXPECT_EQ(same.line(), "orvo-sim: " + (folder / "a") + " and " + (folder / "b") +
                               " hold the same 4 albums (12 tracks)");
    EXPECT_EQ(same.exitCode(), 0);

    Program differing({"--compare", folder / "a", folder / "c"});
    const std::string difference = differing.line();
    // The first line is the first difference, worded as compareLibraries words it, and the second
    // line is the summary. A difference gives exit code 1.
    EXPECT_EQ(difference, compareLibraries(lib, changed).at(0));
    EXPECT_EQ(differing.line(),
              "orvo-sim: " + (folder / "a") + " and " + (folder / "c") + " differ (1 differences)");
    EXPECT_EQ(differing.exitCode(), 1);

    // Too few arguments or a missing folder give exit code 2 and a message starting with
    // "orvo-sim: ".
    for (std::vector<std::string> args : {std::vector<std::string>{"--compare", folder / "a"},
                                          {"--compare", folder / "a", folder / "missing"}}) {
        Program bad(args);
        EXPECT_EQ(bad.line().rfind("orvo-sim: ", 0), 0u);
        EXPECT_EQ(bad.exitCode(), 2);
    }
}

TEST(OrvoSimProgram, RefusesBadArguments) {
    // Each set is refused with exit code 2: an address with no library, a shape of two numbers, an
    // unknown fault action, and a library folder that does not exist.
    for (std::vector<std::string> args : {std::vector<std::string>{"--address", "127.0.2.1"},
                                          {"--generate", "1,2", "--address", "127.0.2.1"},
                                          {"--generate", "1,1,1", "--fault", "who:explode"},
                                          {"--library", "/nonexistent", "--address", "127.0.2.1"}}) {
        Program sim(args);
        EXPECT_NE(sim.line().find("orvo-sim:"), std::string::npos);
        EXPECT_EQ(sim.exitCode(), 2);
    }
}

}  // namespace
