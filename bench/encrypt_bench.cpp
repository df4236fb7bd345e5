// Encrypting a 256 MiB file in password mode, next to the same RC4 over the same bytes in memory
// (Nettle, in the same 1000-byte calls: the floor that the cipher sets) and copying the same file
// with cp (the floor that the disk sets), in the same run; the paired figure runs encryption and
// RC4 in memory in turn within each iteration.
#include <benchmark/benchmark.h>
#include <nettle/arcfour.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "COrvoEncrypt.h"
#include "RatioReport.h"

namespace {

constexpr size_t kFileBytes = 256u << 20;

// A folder with the 256 MiB source file, made once and removed at exit.
class Fixture {
  public:
    Fixture() {
        std::ofstream out(Source(), std::ios::binary);
        const std::vector<char> block = Block();
        for (size_t written = 0; written < kFileBytes; written += block.size())
            out.write(block.data(), block.size());
    }
    // The source file's bytes.
    static std::vector<char> Block() {
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
        return block;
    }
    std::string Source() const { return folder_.File("source.mp3"); }
    std::string Target() const { return folder_.File("target.enc"); }

  private:
    bench::TempFolder folder_;
};

Fixture& Files() {
    static Fixture fixture;
    return fixture;
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each of these works through the 256 MiB once and returns the seconds it took, or -1 when it
// failed. Those that write the target first remove the last one's, untimed: a backup writes every
// file anew, and emptying a file whose pages are still being written back waits for the disk.

double EncryptOnce() {
    static COrvoEncrypt encrypt(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
    Fixture& files = Files();
    std::remove(files.Target().c_str());
    const auto start = Clock::now();
    encrypt.EncryptFile(files.Source().c_str(), files.Target().c_str(), "F00123456789");
    return SecondsSince(start);
}

// The same RC4 over the same bytes in memory, in the same 1000-byte calls.
double Rc4Once() {
    static std::vector<uint8_t> data = [] {
        std::vector<uint8_t> bytes;
        bytes.reserve(kFileBytes);
        const std::vector<char> block = Fixture::Block();
        while (bytes.size() < kFileBytes) bytes.insert(bytes.end(), block.begin(), block.end());
        return bytes;
    }();
    const uint8_t key[16] = {0x5e, 0xbe, 0x22, 0x94, 0xec};
    const auto start = Clock::now();
    arcfour_ctx ctx;
    arcfour_set_key(&ctx, sizeof key, key);
    for (size_t at = 0; at < data.size(); at += COrvoEncrypt::kChunk)
        arcfour_crypt(&ctx, std::min(COrvoEncrypt::kChunk, data.size() - at), &data[at], &data[at]);
    benchmark::DoNotOptimize(data.data());
    return SecondsSince(start);
}

double CopyOnce() {
    Fixture& files = Files();
    const std::string command = "cp '" + files.Source() + "' '" + files.Target() + "'";
    std::remove(files.Target().c_str());
    const auto start = Clock::now();
    return std::system(command.c_str()) == 0 ? SecondsSince(start) : -1;
}

void BM_EncryptFile(benchmark::State& state) {
    bench::RunTimed(state, EncryptOnce, kFileBytes);
}
void BM_Rc4InMemory(benchmark::State& state) {
    bench::RunTimed(state, Rc4Once, kFileBytes);
}
void BM_CopyWithCp(benchmark::State& state) {
    bench::RunTimed(state, CopyOnce, kFileBytes);
}
void BM_EncryptPaired(benchmark::State& state) {
    bench::RunPaired(state, EncryptOnce, Rc4Once);
}

BENCHMARK(BM_EncryptFile)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_Rc4InMemory)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_CopyWithCp)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_EncryptPaired)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", bench::Best)
    ->ComputeStatistics("max", bench::Most);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"encrypt file / RC4 in memory", "BM_EncryptFile", "BM_Rc4InMemory"},
                                 {"encrypt file / cp", "BM_EncryptFile", "BM_CopyWithCp"}},
                                {}, {{"encrypt file / RC4 in memory", "BM_EncryptPaired"}});
}
