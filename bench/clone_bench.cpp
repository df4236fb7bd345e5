// The Clone command between two simulated servers on loopback: a generated library cloned from a
// source to an empty destination, in this process and as the shipped program (with its log file and
// console), each beside its floor made in the same iteration: the same bytes down a loopback TCP
// connection into a temporary file and up another ("clone_per_floor" is clone time / floor time),
// and the clone's cost per album at 100 and 1000 albums ("per_album_ms").
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "CGatewayConnection.h"
#include "CLKCloner.h"
#include "CMessageBases.h"
#include "COutputSink.h"
#include "Floors.h"
#include "LibraryGenerator.h"
#include "SimServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The servers of this benchmark listen on free addresses of this loopback range.
constexpr const char* kRange = "127.0.30.";

// Takes every message and shows none; never aborts.
class QuietSink : public COutputSink {
  public:
    void Info(const std::string&) override {}
    void Warning(const std::string&) override {}
    void Error(const std::string& text) override { lastError = text; }
    void Progress(const std::string&, int) override {}
    bool IsAborted() override { return false; }
    std::string lastError;  // the last error, for the benchmark's own check
};

uint64_t MediaBytes(const orvosim::SimLibrary& lib) {
    uint64_t bytes = 0;
    for (const orvosim::SimAlbum& album : lib.albums) {
        for (const orvosim::SimTrack& t : album.tracks) bytes += t.media.size();
    }
    return bytes;
}

// Runs the built lodkit program with args in folder (its log file goes there), its console read
// through a pipe to the end; the seconds it took, or a negative value when it did not exit with 0.
double ProgramSeconds(const std::vector<std::string>& args, const std::string& folder) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return -1;
    std::vector<std::string> words = args;
    words.insert(words.begin(), LODKIT_PROGRAM);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    char buffer[4096];
    while (::read(out[0], buffer, sizeof buffer) > 0) {
    }
    ::close(out[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

orvosim::SimLibrary Generated(const benchmark::State& state) {
    return orvosim::generateLibrary({static_cast<uint32_t>(state.range(0)),
                                     static_cast<uint32_t>(state.range(1)),
                                     static_cast<uint32_t>(state.range(2)), 1, 0, true});
}

orvosim::SimLibrary EmptyDestination() {
    orvosim::SimLibrary empty;
    empty.nextAlbum = 100000;            // its albums' ids are its own
    empty.serialNumber = "DST00000001";  // a server of its own: the clone refuses its source
    return empty;
}

// Sets the counters of a clone beside its floor: the seconds summed over the iterations, and the
// median over the iterations of clone time / floor time (on a machine whose load changes, the
// steadiest figure, as the two ran back to back).
void Report(benchmark::State& state, const orvosim::SimLibrary& lib, double cloneSeconds, double floorSeconds,
            std::vector<double> ratios) {
    const double n = static_cast<double>(state.iterations());
    std::sort(ratios.begin(), ratios.end());
    state.counters["per_album_ms"] = 1000 * cloneSeconds / n / static_cast<double>(lib.albums.size());
    state.counters["floor_ms"] = 1000 * floorSeconds / n;
    state.counters["clone_per_floor"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MediaBytes(lib)));
}

// Arguments: albums, tracks per album, bytes per track. The clone runs in this process, with no
// console and no log file; the floor runs after it in the same iteration.
void BM_Clone(benchmark::State& state) {
    InitMessageBases();
    CGatewayConnection::SetRequiredVersion(1, 2, 4, 0);
    const orvosim::SimLibrary lib = Generated(state);
    auto source = bench::StartSim(kRange, lib);
    if (!source) return state.SkipWithError("no free address for the source");
    const bench::TempFolder temp("clone-bench");

    double cloneSeconds = 0, floorSeconds = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        auto destination = bench::StartSim(kRange, EmptyDestination());
        if (!destination) return state.SkipWithError("no free address for the destination");
        QuietSink sink;
        CLKCloner cloner(sink);
        cloner.SetSource(source->options().address);
        cloner.SetDestinations({destination->options().address});
        cloner.SetTempPath(temp.path());
        state.ResumeTiming();

        const auto start = Clock::now();
        cloner.Run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cloneSeconds += seconds;

        state.PauseTiming();
        const size_t cloned = destination->library().albums.size();
        destination.reset();  // its memory goes before the floor runs
        if (cloned != lib.albums.size())
            return state.SkipWithError(("incomplete clone: " + sink.lastError).c_str());
        const double floor = bench::CloneFloorSeconds(source->options().address, lib, temp.path());
        if (floor < 0) return state.SkipWithError("the floor's copy failed");
        floorSeconds += floor;
        ratios.push_back(seconds / floor);
        state.ResumeTiming();
    }
    source->stop();
    Report(state, lib, cloneSeconds, floorSeconds, ratios);
}

// The shipped program: lodkit run as a user would, with its log file and its console, between two
// servers of this process; the floor as above, its copying in a process of its own as lodkit's is.
void BM_CloneProgram(benchmark::State& state) {
    const orvosim::SimLibrary lib = Generated(state);
    auto source = bench::StartSim(kRange, lib);
    if (!source) return state.SkipWithError("no free address for the source");
    double cloneSeconds = 0, floorSeconds = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        const bench::TempFolder temp("clone-program"), run("clone-program-run");
        auto destination = bench::StartSim(kRange, EmptyDestination());
        if (!destination) return state.SkipWithError("no free address for the destination");
        state.ResumeTiming();

        const double seconds = ProgramSeconds(
            {"-S", source->options().address, "-D", destination->options().address, "-Clone", temp.path()},
            run.path());
        if (seconds < 0) return state.SkipWithError("lodkit failed");
        cloneSeconds += seconds;

        state.PauseTiming();
        const size_t cloned = destination->library().albums.size();
        destination.reset();
        if (cloned != lib.albums.size()) return state.SkipWithError("incomplete clone");
        const double floor = bench::CloneFloorSeconds(source->options().address, lib, temp.path(), true);
        if (floor < 0) return state.SkipWithError("the floor's copy failed");
        floorSeconds += floor;
        ratios.push_back(seconds / floor);
        state.ResumeTiming();
    }
    source->stop();
    Report(state, lib, cloneSeconds, floorSeconds, ratios);
}

}  // namespace

// Throughput beside the floor: 20 albums of 8 tracks of 256 KiB (40 MiB), and a shape like a real
// library's: 10 albums of 12 tracks of 4 MiB (480 MiB).
BENCHMARK(BM_Clone)->Args({20, 8, 256 << 10})->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Clone)->Args({10, 12, 4 << 20})->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CloneProgram)
    ->Args({10, 12, 4 << 20})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Cost per album.
BENCHMARK(BM_Clone)->Args({100, 2, 4096})->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Clone)->Args({1000, 2, 4096})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return bench::MainKeepingFreedMemory(argc, argv);
}
