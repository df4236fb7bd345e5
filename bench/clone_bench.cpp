// The Clone command between two simulated servers on loopback, the servers in a process of their own
// (SimHost). The headline figure runs the shipped lodkit as a user does, a process of its own with
// its log file and console, against a destination that stores uploads into memory it used before,
// beside its floor (the same bytes down a loopback TCP connection into a temporary file and up
// another, copied in a process of its own): the two take turns within every iteration, and the
// ratio of the pairs is printed with its spread. The program's CPU for a clone whose albums are all
// on the destination already, at 2000 and 8000 albums, shows how the comparison of the two lists
// grows. In this process, with its log and console left out: the clone beside its floor, and its
// cost per album at 100 and 1000 albums ("per_album_ms").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Floors.h"
#include "LibraryGenerator.h"
#include "LodkitProgram.h"
#include "RatioReport.h"
#include "SimHost.h"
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

// The shipped program beside its floor, taking turns within each iteration: a fresh destination for
// each clone, in the servers' process, storing into memory that process used before. The paired
// "ratio" is lodkit's time / the floor's.
void BM_CloneProgram(benchmark::State& state) {
    const orvosim::LibraryShape shape = bench::GeneratedShape(state);
    const orvosim::SimLibrary lib = orvosim::generateLibrary(shape);
    bench::HostedServer source(kRange, shape);
    if (!source) return state.SkipWithError("no free address for the source");
    bench::SimHost::Get().Warm(bench::MediaBytes(lib));
    bench::CpuTally cpu;
    auto clone = [&] {
        const bench::TempFolder temp("clone-program"), run("clone-program-run");
        bench::HostedServer destination(kRange, shape, true);
        if (!destination) return -1.0;
        const bench::ProgramRun program = cpu.Lodkit(
            {"-S", source.address(), "-D", destination.address(), "-Clone", temp.path()}, run.path());
        return program.Clean() && destination.StopHoldingAllOf(lib) ? program.seconds : -1.0;
    };
    auto floor = [&] {
        const bench::TempFolder temp("clone-floor");
        return cpu.Floor([&] { return bench::CloneFloorSeconds(source.address(), lib, temp.path(), true); });
    };
    bench::RunPaired(state, floor, clone);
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

// The headline: a shape like a real library's, 10 albums of 12 tracks of 4 MiB (480 MiB).
BENCHMARK(BM_CloneProgram)
    ->Args({10, 12, 4 << 20})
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
    return bench::RunWithRatios(argc, argv,
                                {{"lodkit CPU, 8000 / 2000 albums already there",
                                  "BM_ClonePresentProgram/2000", "BM_ClonePresentProgram/8000"}},
                                {}, {{"clone program / floor", "BM_CloneProgram"}}, 1);
}
