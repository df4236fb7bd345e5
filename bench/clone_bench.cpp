// The Clone command between two simulated servers on loopback, the servers in a process of their own
// (SimHost). The headline figure runs the shipped lodkit as a user does, a process of its own with
// its log file and console, against a destination that stores uploads into memory it used before,
// beside its floor (the same bytes down a loopback TCP connection into a temporary file and up
// another, copied in a process of its own): the two take turns within every iteration, and the
// ratio of the pairs is printed with its spread. The same against a cold destination (an orvo-sim
// process of its own for each clone, whose memory the kernel hands out anew, as a user's first
// run meets it). Many small tracks (100 albums of 20 tracks of 64 KiB) beside a floor with the
// exchange lodkit has for each track (CloneFloorPerTrackSeconds). The log on a slow disk (a file system in
// user space whose flushes take 50 to 200 ms and hold the file) beside its instant-flush twin. The program's
// CPU for a clone whose albums are all on the destination already, at 2000 and 8000 albums, shows how the
// comparison of the two lists grows. In this process, with its log and console left out: the clone beside its
// floor, and its cost per album at 100 and 1000 albums ("per_album_ms").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Floors.h"
#include "LibraryGenerator.h"
#include "LibraryStore.h"
#include "LodkitProgram.h"
#include "RatioReport.h"
#include "SimHost.h"
#include "SlowFlushMount.h"
#include "commands/CLKCloner.h"
#include "connection/CGatewayConnection.h"
#include "output/COutputSink.h"
#include "program/LKMessageBases.h"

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

// An empty destination in an orvo-sim process of its own, started on the first free address of
// kColdRange from .254 down, stopped (and waited for) when the object goes: its memory is fresh.
class ColdDestination {
  public:
    explicit ColdDestination(const std::string& library) {
        for (int n = 254; n > 0 && pid_ < 0; --n) Start(library, kColdRange + std::to_string(n));
    }
    ~ColdDestination() {
        if (pid_ < 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    ColdDestination(const ColdDestination&) = delete;
    ColdDestination& operator=(const ColdDestination&) = delete;

    explicit operator bool() const { return pid_ >= 0; }
    const std::string& address() const { return address_; }

    // The folder of an empty library for it: a destination's serial number, and album ids above the
    // generated source's (as SimHost's empty destinations have).
    static bool MakeLibrary(const std::string& folder) {
        orvosim::SimLibrary lib;
        lib.nextAlbum = 100000;
        lib.serialNumber = "DST00000001";
        std::string error;
        return orvosim::dumpLibrary(lib, folder, &error);
    }

  private:
    static constexpr const char* kColdRange = "127.0.32.";

    // Starts orvo-sim on address; it is serving once it says so on its standard error.
    void Start(const std::string& library, const std::string& address) {
        int err[2];
        if (::pipe2(err, O_CLOEXEC) != 0) return;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(err[1], STDERR_FILENO);
            ::execl(ORVO_SIM_PROGRAM, ORVO_SIM_PROGRAM, "--address", address.c_str(), "--library",
                    library.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(err[1]);
        std::string said;
        char c = 0;
        while (pid > 0 && said.find('\n') == std::string::npos && ::read(err[0], &c, 1) == 1) said += c;
        ::close(err[0]);
        if (pid > 0 && said.find("serving") != std::string::npos) {
            pid_ = pid;
            address_ = address;
        } else if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }

    pid_t pid_ = -1;
    std::string address_;
};

// The clone in this process, with no console and no log file; the floor runs after it in the
// same iteration. "clone_per_floor" is the median over the iterations of clone time / floor time.
void BM_Clone(benchmark::State& state) {
    InitMessageBases();
    CGatewayConnection::SetRequiredVersion(1, 2, 4, 0);
    const orvosim::LibraryShape shape = bench::GeneratedShape(state);
    const orvosim::SimLibrary lib = orvosim::generateLibrary(shape);
    bench::HostedServer source(kRange, shape);
    if (!source) return state.SkipWithError("no free address for the source");
    bench::SimHost::Get().Warm(bench::MediaBytes(lib));
    const bench::TempFolder temp("clone-bench");

    double cloneSeconds = 0, floorSeconds = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        bench::HostedServer destination(kRange, shape, true);
        if (!destination) return state.SkipWithError("no free address for the destination");
        QuietSink sink;
        CLKCloner cloner(sink);
        cloner.SetSource(source.address());
        cloner.SetDestinations({destination.address()});
        cloner.SetTempPath(temp.path());
        state.ResumeTiming();

        const auto start = Clock::now();
        cloner.Run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cloneSeconds += seconds;

        state.PauseTiming();
        if (!destination.StopHoldingAllOf(lib))
            return state.SkipWithError(("incomplete clone: " + sink.lastError).c_str());
        const double floor = bench::CloneFloorSeconds(source.address(), lib, temp.path());
        if (floor < 0) return state.SkipWithError("the floor's copy failed");
        floorSeconds += floor;
        ratios.push_back(seconds / floor);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["per_album_ms"] = 1000 * cloneSeconds / n / static_cast<double>(lib.albums.size());
    state.counters["floor_ms"] = 1000 * floorSeconds / n;
    state.counters["clone_per_floor"] = bench::Median(ratios);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench::MediaBytes(lib)));
}

// Where a program benchmark's destination lives: in the servers' process, storing into memory that
// process used before (warm), or in a process of its own started for the clone (cold).
enum class Destination { kWarm, kCold };

// A floor of Floors.h: seconds, or negative on a failure.
using CloneFloor = double (*)(const std::string& address, const orvosim::SimLibrary& lib,
                              const std::string& folder, bool inChild);

// The shipped program beside a floor, taking turns within each iteration, with a fresh destination
// of the kind given for each clone. The paired "ratio" is lodkit's time / the floor's. A warm
// destination is checked to hold every album afterwards; for a cold one the program's exit code 0
// and its clean summary say so.
void BM_CloneProgram(benchmark::State& state, Destination kind, CloneFloor floorOf) {
    const orvosim::LibraryShape shape = bench::GeneratedShape(state);
    const orvosim::SimLibrary lib = orvosim::generateLibrary(shape);
    bench::HostedServer source(kRange, shape);
    if (!source) return state.SkipWithError("no free address for the source");
    const bench::TempFolder library("clone-program-library");
    if (kind == Destination::kCold && !ColdDestination::MakeLibrary(library.path()))
        return state.SkipWithError("no library folder for the destinations");
    if (kind == Destination::kWarm) bench::SimHost::Get().Warm(bench::MediaBytes(lib));
    bench::CpuTally cpu;
    auto clone = [&] {
        const bench::TempFolder temp("clone-program"), run("clone-program-run");
        std::unique_ptr<bench::HostedServer> warm;
        std::unique_ptr<ColdDestination> cold;
        if (kind == Destination::kWarm) warm = std::make_unique<bench::HostedServer>(kRange, shape, true);
        if (kind == Destination::kCold) cold = std::make_unique<ColdDestination>(library.path());
        const bool started = warm ? static_cast<bool>(*warm) : static_cast<bool>(*cold);
        if (!started) return -1.0;
        const std::string& address = warm ? warm->address() : cold->address();
        const bench::ProgramRun program =
            cpu.Lodkit({"-S", source.address(), "-D", address, "-Clone", temp.path()}, run.path());
        const bool held = !warm || warm->StopHoldingAllOf(lib);
        return program.Clean() && held ? program.seconds : -1.0;
    };
    auto floor = [&] {
        const bench::TempFolder temp("clone-floor");
        return cpu.Floor([&] { return floorOf(source.address(), lib, temp.path(), true); });
    };
    bench::RunAgainstFloor(state, clone, floor);
    cpu.Report(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench::MediaBytes(lib)));
}

// The shipped program with its log (its current folder) on a file system whose flushes take 50 to
// 200 ms and hold the file meanwhile, beside its twin on the same passthrough with instant flushes,
// taking turns within each iteration; "ratio" is the slow disk's time / the instant one's. The
// temporary folder is on the machine's own disk for both.
void BM_CloneSlowLogDisk(benchmark::State& state, const char* label) {
    state.SetLabel(label);
    const orvosim::LibraryShape shape = bench::GeneratedShape(state);
    const orvosim::SimLibrary lib = orvosim::generateLibrary(shape);
    bench::HostedServer source(kRange, shape);
    if (!source) return state.SkipWithError("no free address for the source");
    const bench::SlowFlushMount slow("clone-slow-disk", 50, 200), instant("clone-instant-disk", 0, 0);
    if (!slow || !instant) return state.SkipWithError((slow ? instant : slow).why().c_str());
    bench::SimHost::Get().Warm(bench::MediaBytes(lib));
    bench::CpuTally cpu;
    int runs = 0;
    auto cloneOn = [&](const bench::SlowFlushMount& disk) {
        const bench::TempFolder temp("clone-slow-disk-temp");
        const std::string run = disk.path() + "/run" + std::to_string(++runs);
        if (::mkdir(run.c_str(), 0700) != 0) return -1.0;
        bench::HostedServer destination(kRange, shape, true);
        if (!destination) return -1.0;
        const bench::ProgramRun program =
            cpu.Lodkit({"-S", source.address(), "-D", destination.address(), "-Clone", temp.path()}, run);
        std::error_code ignored;
        std::filesystem::remove_all(run, ignored);
        return program.Clean() && destination.StopHoldingAllOf(lib) ? program.seconds : -1.0;
    };
    bench::RunAgainstFloor(
        state, [&] { return cloneOn(slow); }, [&] { return cloneOn(instant); });
    cpu.Report(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench::MediaBytes(lib)));
}

// The program's CPU (user and system) for a clone of albums (argument) of 2 tracks each, all of
// them on the destination already (those without a CDDB identifier found by their title, artist
// and genre): it lists both servers, compares the lists and has nothing to copy. The time reported
// is that CPU time; "user_s" its user time alone, "wall_s" the run's time.
void BM_ClonePresentProgram(benchmark::State& state, uint32_t albums) {
    const orvosim::LibraryShape shape{albums, 2, 64, 1, 0, true};
    bench::HostedServer source(kRange, shape);
    bench::HostedServer destination(kRange, shape, false, "DST00000002");  // holds the source's albums
    if (!source || !destination) return state.SkipWithError("no free addresses for the servers");
    double wall = 0, user = 0;
    for (auto _ : state) {
        const bench::TempFolder temp("clone-present"), run("clone-present-run");
        const bench::ProgramRun program =
            bench::RunLodkit({"-S", source.address(), "-D", destination.address(), "-Clone", temp.path(),
                              "-NoCuratorDuplicates"},
                             run.path());
        // Each album found on the destination is a warning; none is an error.
        if (program.seconds < 0 ||
            program.console.find("Cloner: 0 albums will be cloned.") == std::string::npos ||
            program.console.find("Completed with 0 Errors") == std::string::npos)
            return state.SkipWithError("lodkit failed or found albums to clone");
        state.SetIterationTime(program.cpuSeconds);
        wall += program.seconds;
        user += program.userSeconds;
    }
    state.counters["wall_s"] = wall / static_cast<double>(state.iterations());
    state.counters["user_s"] = user / static_cast<double>(state.iterations());
}

}  // namespace

// The headline: a shape like a real library's, 10 albums of 12 tracks of 4 MiB (480 MiB), against a
// warm destination and a cold one.
BENCHMARK_CAPTURE(BM_CloneProgram, warm, Destination::kWarm, bench::CloneFloorSeconds)
    ->Args({10, 12, 4 << 20})
    ->Iterations(8)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_CloneProgram, cold, Destination::kCold, bench::CloneFloorSeconds)
    ->Args({10, 12, 4 << 20})
    ->Iterations(8)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// Many small tracks, 100 albums of 20 tracks of 64 KiB (125 MiB): their per-track costs beside the
// floor of the exchange lodkit has for each.
BENCHMARK_CAPTURE(BM_CloneProgram, small_tracks, Destination::kWarm, bench::CloneFloorPerTrackSeconds)
    ->Args({100, 20, 64 << 10})
    ->Iterations(8)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// The log on a slow disk beside its instant-flush twin: the headline's shape, and 10 albums of 10
// tracks of 64 KiB, whose many log lines meet the slow flushes most often.
BENCHMARK_CAPTURE(BM_CloneSlowLogDisk, large_tracks, "4 MiB tracks")
    ->Args({10, 12, 4 << 20})
    ->Iterations(8)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_CloneSlowLogDisk, small_tracks, "64 KiB tracks")
    ->Args({10, 10, 64 << 10})
    ->Iterations(8)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// How the work around the transfers grows with the albums: 8000 should cost about 4 times 2000.
BENCHMARK_CAPTURE(BM_ClonePresentProgram, 2000, 2000)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", bench::Best);
BENCHMARK_CAPTURE(BM_ClonePresentProgram, 8000, 8000)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", bench::Best);
// In this process: throughput beside the floor, 20 albums of 8 tracks of 256 KiB (40 MiB) and the
// real library's shape; then the cost per album.
BENCHMARK(BM_Clone)->Args({20, 8, 256 << 10})->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Clone)->Args({10, 12, 4 << 20})->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Clone)->Args({100, 2, 4096})->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Clone)->Args({1000, 2, 4096})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    bench::SimHost::Start();
    return bench::RunWithRatios(
        argc, argv,
        {{"lodkit CPU, 8000 / 2000 albums already there", "BM_ClonePresentProgram/2000",
          "BM_ClonePresentProgram/8000"}},
        {},
        {{"clone program / floor", "BM_CloneProgram/warm"},
         {"clone program / floor, cold destination", "BM_CloneProgram/cold"},
         {"clone program / floor, small tracks", "BM_CloneProgram/small_tracks"},
         {"clone, slow log disk / instant, 4 MiB", "BM_CloneSlowLogDisk/large_tracks"},
         {"clone, slow log disk / instant, 64 KiB", "BM_CloneSlowLogDisk/small_tracks"}},
        1);
}
