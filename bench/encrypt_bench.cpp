// Encrypting a 256 MiB file in password mode, next to the same RC4 over the same bytes in memory
// (Nettle, in the same 1000-byte calls: the floor that the cipher sets) and copying the same file
// with cp (the floor that the disk sets), in the same run.
#include <benchmark/benchmark.h>
#include <nettle/arcfour.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "COrvoEncrypt.h"
#include "RatioReport.h"

namespace {

constexpr size_t kFileBytes = 256u << 20;

// A folder with the 256 MiB source file, made once and removed at exit.
class Fixture {
  public:
    Fixture() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/lodkit-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
        std::ofstream out(Source(), std::ios::binary);
        const std::vector<char> block = Block();
        for (size_t written = 0; written < kFileBytes; written += block.size())
            out.write(block.data(), block.size());
    }
    ~Fixture() {
        std::remove(Source().c_str());
        std::remove(Target().c_str());
        rmdir(folder_.c_str());
    }
    // The source file's bytes.
    static std::vector<char> Block() {
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
        return block;
    }
    // Removes the last run's target outside the timing: a backup writes every file anew, and
    // emptying a file whose pages are still being written back waits for the disk.
    void RemoveTarget(benchmark::State& state) const {
        state.PauseTiming();
        std::remove(Target().c_str());
        state.ResumeTiming();
    }
    std::string Source() const { return folder_ + "/source.mp3"; }
    std::string Target() const { return folder_ + "/target.enc"; }

  private:
    std::string folder_;
};

Fixture& Files() {
    static Fixture fixture;
    return fixture;
}

void BM_EncryptFile(benchmark::State& state) {
    Fixture& files = Files();
    COrvoEncrypt encrypt(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
    for (auto _ : state) {
        files.RemoveTarget(state);
        encrypt.EncryptFile(files.Source().c_str(), files.Target().c_str(), "F00123456789");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_Rc4InMemory(benchmark::State& state) {
    std::vector<uint8_t> data;
    data.reserve(kFileBytes);
    const std::vector<char> block = Fixture::Block();
    while (data.size() < kFileBytes) data.insert(data.end(), block.begin(), block.end());
    const uint8_t key[16] = {0x5e, 0xbe, 0x22, 0x94, 0xec};
    for (auto _ : state) {
        arcfour_ctx ctx;
        arcfour_set_key(&ctx, sizeof key, key);
        for (size_t at = 0; at < data.size(); at += COrvoEncrypt::kChunk)
            arcfour_crypt(&ctx, std::min(COrvoEncrypt::kChunk, data.size() - at), &data[at], &data[at]);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_CopyWithCp(benchmark::State& state) {
    Fixture& files = Files();
    const std::string command = "cp '" + files.Source() + "' '" + files.Target() + "'";
    for (auto _ : state) {
        files.RemoveTarget(state);
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

BENCHMARK(BM_EncryptFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_Rc4InMemory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", bench::Best);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"encrypt file / RC4 in memory", "BM_EncryptFile", "BM_Rc4InMemory"},
                                 {"encrypt file / cp", "BM_EncryptFile", "BM_CopyWithCp"}});
}
