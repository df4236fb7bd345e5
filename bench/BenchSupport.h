// Helpers shared by the benchmark programs: a temporary folder and a simulated server started in
// this process on a free address of a loopback range. Main thread only.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "LibraryGenerator.h"
#include "SimServer.h"

namespace bench {

// A folder of this run under TMPDIR (or /tmp), removed with everything in it when the object goes.
class TempFolder {
  public:
    explicit TempFolder(const std::string& tag = "bench") {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/lodkit-" + tag + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of name in the folder.
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// The library shape of a benchmark's arguments: albums, tracks per album, bytes per track; every
// track has media.
inline orvosim::LibraryShape GeneratedShape(const benchmark::State& state) {
    return {static_cast<uint32_t>(state.range(0)),
            static_cast<uint32_t>(state.range(1)),
            static_cast<uint32_t>(state.range(2)),
            1,
            0,
            true};
}

// A server serving lib on the first free address of range ("127.0.31."), from .254 down; null
// when none is free.
inline std::unique_ptr<orvosim::SimServer> StartSim(const std::string& range,
                                                    const orvosim::SimLibrary& lib) {
    std::string error;
    for (int n = 254; n > 0; --n) {
        orvosim::SimOptions options;
        options.address = range + std::to_string(n);
        auto server = std::make_unique<orvosim::SimServer>(options, lib);
        if (server->start(&error)) return server;
    }
    return nullptr;
}

}  // namespace bench
