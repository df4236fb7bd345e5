// Encrypting a 256 MiB file in password mode, next to copying the same file with cp in the same
// run: the copy is the floor that the disk sets.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "COrvoEncrypt.h"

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
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
        for (size_t written = 0; written < kFileBytes; written += block.size())
            out.write(block.data(), block.size());
    }
    ~Fixture() {
        std::remove(Source().c_str());
        std::remove(Target().c_str());
        rmdir(folder_.c_str());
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
    for (auto _ : state) encrypt.EncryptFile(files.Source().c_str(), files.Target().c_str(), "F00123456789");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_CopyWithCp(benchmark::State& state) {
    Fixture& files = Files();
    const std::string command = "cp '" + files.Source() + "' '" + files.Target() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

BENCHMARK(BM_EncryptFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
