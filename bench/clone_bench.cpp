// The Clone command between two simulated servers on loopback: a generated library cloned from a
// source to an empty destination, beside a plain loopback TCP copy of the same media bytes made in
// the same run (twice over, since a clone moves each byte down from the source and up to the
// destination; the "clone_per_copy" counter is clone time / copy time), and the clone's cost per album at
// 100 and 1000 albums ("per_album_ms").
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// Seconds to send bytes over a fresh loopback TCP connection on address to a reader on this thread;
// negative when the connection could not be made.
double LoopbackCopySeconds(const std::string& address, uint64_t bytes) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
    socklen_t length = sizeof where;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
        ::close(listener);
        return -1;
    }
    const auto start = Clock::now();
    std::thread sender([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0) {
            std::vector<char> chunk(65536, 'c');
            for (uint64_t left = bytes; left > 0;) {
                const size_t n = left < chunk.size() ? static_cast<size_t>(left) : chunk.size();
                const ssize_t sent = ::send(fd, chunk.data(), n, MSG_NOSIGNAL);
                if (sent <= 0) break;
                left -= static_cast<uint64_t>(sent);
            }
        }
        ::close(fd);
    });
    const int fd = ::accept(listener, nullptr, nullptr);
    std::vector<char> buffer(65536);
    uint64_t got = 0;
    for (ssize_t n; got < bytes && (n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0;)
        got += static_cast<uint64_t>(n);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sender.join();
    ::close(fd);
    ::close(listener);
    return got == bytes ? seconds : -1;
}

// Arguments: albums, tracks per album, bytes per track.
void BM_Clone(benchmark::State& state) {
    InitMessageBases();
    CGatewayConnection::SetRequiredVersion(1, 2, 4, 0);
    const orvosim::LibraryShape shape{static_cast<uint32_t>(state.range(0)),
                                      static_cast<uint32_t>(state.range(1)),
                                      static_cast<uint32_t>(state.range(2)),
                                      1,
                                      0,
                                      true};
    const orvosim::SimLibrary lib = orvosim::generateLibrary(shape);
    auto source = bench::StartSim(kRange, lib);
    if (!source) return state.SkipWithError("no free address for the source");
    const bench::TempFolder temp("clone-bench");

    double cloneSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        orvosim::SimLibrary empty;
        empty.nextAlbum = 100000;  // its albums' ids are its own
        auto destination = bench::StartSim(kRange, empty);
        if (!destination) return state.SkipWithError("no free address for the destination");
        QuietSink sink;
        CLKCloner cloner(sink);
        cloner.SetSource(source->options().address);
        cloner.SetDestinations({destination->options().address});
        cloner.SetTempPath(temp.path());
        state.ResumeTiming();

        const auto start = Clock::now();
        cloner.Run();
        cloneSeconds += std::chrono::duration<double>(Clock::now() - start).count();

        state.PauseTiming();
        const size_t cloned = destination->library().albums.size();
        destination->stop();
        if (cloned != lib.albums.size())
            return state.SkipWithError(("incomplete clone: " + sink.lastError).c_str());
        state.ResumeTiming();
    }

    // A clone moves each byte twice: down from the source and up to the destination.
    const uint64_t bytes = MediaBytes(lib);
    double copySeconds = 0;
    for (int64_t i = 0; i < state.iterations(); ++i) {
        const double s = LoopbackCopySeconds(source->options().address, 2 * bytes);
        if (s < 0) return state.SkipWithError("loopback copy failed");
        copySeconds += s;
    }
    source->stop();

    const double n = static_cast<double>(state.iterations());
    state.counters["per_album_ms"] = 1000 * cloneSeconds / n / static_cast<double>(lib.albums.size());
    state.counters["tcp_copy_ms"] = 1000 * copySeconds / n;
    state.counters["clone_per_copy"] = copySeconds > 0 ? cloneSeconds / copySeconds : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

}  // namespace

// Throughput beside the plain copy: 20 albums of 8 tracks of 256 KiB (40 MiB).
BENCHMARK(BM_Clone)->Args({20, 8, 256 << 10})->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
// Cost per album.
BENCHMARK(BM_Clone)->Args({100, 2, 4096})->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Clone)->Args({1000, 2, 4096})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
