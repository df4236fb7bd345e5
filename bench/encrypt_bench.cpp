// Encrypting a 256 MiB file in password mode, next to the same RC4 over the same bytes in memory
// (Nettle, in the same 1000-byte calls: the floor that the cipher sets) and copying the same file
// with cp (the floor that the disk sets), in the same run; the paired figure runs encryption and
// RC4 in memory in turn within each iteration. Then small files, as a backup of short tracks
// encrypts them: 500 files of 20000 bytes, one object for all, beside writing the same bytes to the
// same files unencrypted (what the file system costs).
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
#include "RatioReport.h"
#include "backupset/COrvoEncrypt.h"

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

constexpr int kSmallFiles = 500;
constexpr size_t kSmallBytes = 20000;

// The small files' sources, made once: source<n>.mp3 in the fixture's folder.
const std::vector<std::string>& SmallSources() {
    static const std::vector<std::string> sources = [] {
        std::vector<std::string> names;
        const std::vector<char> block = Fixture::Block();
        for (int n = 0; n < kSmallFiles; ++n) {
            names.push_back(Files().Source() + "." + std::to_string(n));
            std::ofstream(names.back(), std::ios::binary).write(block.data() + n, kSmallBytes);
        }
        return names;
    }();
    return sources;
}

// Each small file encrypted into a new file beside it, as a backup encrypts its track files.
double EncryptSmallOnce() {
    static COrvoEncrypt encrypt(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
    const std::vector<std::string>& sources = SmallSources();
    for (const std::string& source : sources) std::remove((source + ".enc").c_str());
    const auto start = Clock::now();
    for (const std::string& source : sources)
        encrypt.EncryptFile(source.c_str(), (source + ".enc").c_str(), "F00123456789");
    return SecondsSince(start);
}

// Each small file read and written to a new file beside it unchanged, in one read and one write.
double CopySmallOnce() {
    const std::vector<std::string>& sources = SmallSources();
    for (const std::string& source : sources) std::remove((source + ".enc").c_str());
    std::vector<char> buffer(kSmallBytes);
    const auto start = Clock::now();
    for (const std::string& source : sources) {
        std::ifstream in(source, std::ios::binary);
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        std::ofstream out(source + ".enc", std::ios::binary);
        out.write(buffer.data(), in.gcount());
        if (!out) return -1;
    }
    return SecondsSince(start);
}

void BM_EncryptSmallFiles(benchmark::State& state) {
    bench::RunTimed(state, EncryptSmallOnce, kSmallFiles * kSmallBytes);
}
void BM_CopySmallFiles(benchmark::State& state) {
    bench::RunTimed(state, CopySmallOnce, kSmallFiles * kSmallBytes);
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
BENCHMARK(BM_EncryptSmallFiles)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_CopySmallFiles)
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
    return bench::RunWithRatios(
        argc, argv,
        {{"encrypt file / RC4 in memory", "BM_EncryptFile", "BM_Rc4InMemory"},
         {"encrypt file / cp", "BM_EncryptFile", "BM_CopyWithCp"},
         {"small files encrypted / copied", "BM_EncryptSmallFiles", "BM_CopySmallFiles"}},
        {}, {{"encrypt file / RC4 in memory", "BM_EncryptPaired"}});
}
