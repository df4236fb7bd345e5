// The Backup command on a generated library served by a simulated server over loopback, next to
// copying and encrypting the same bytes without a server (the floor the disk and the cipher set),
// and the share of the backup spent rewriting the catalogue after each album: the time from the
// importer's last output for an album to the announcement of the next album (or of the folder
// list), which holds the rewrite and nothing else of note. Each iteration runs the backup and the
// copy in turn on fresh folders; the counters give the seconds of each, the backup against the
// copy, and the catalogue's share of the backup, at 100 and 2000 albums.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "CLKBackup.h"
#include "CLKSettings.h"
#include "CMessageBases.h"
#include "COrvoEncrypt.h"
#include "File.h"
#include "LibraryGenerator.h"
#include "SimServer.h"

namespace {

constexpr uint32_t kTracks = 2;
constexpr uint32_t kTrackBytes = 20000;

// Output that goes nowhere, timing the gaps before the announcements of albums after the first
// and of the folder list: the catalogue rewrites.
class TimingSink : public COutputSink {
  public:
    void Info(const std::string& text) override {
        const auto now = std::chrono::steady_clock::now();
        const bool boundary =
            text.rfind("Backup: The following", 0) == 0 ||
            (text.rfind("Backup: Album ", 0) == 0 && text.rfind("Backup: Album 1 of", 0) != 0);
        if (boundary) catalogue += std::chrono::duration<double>(now - last_).count();
        last_ = now;
    }
    void Warning(const std::string&) override { last_ = std::chrono::steady_clock::now(); }
    void Error(const std::string& text) override { errors += text + "\n"; }
    void Progress(const std::string&, int) override { last_ = std::chrono::steady_clock::now(); }
    bool IsAborted() override { return false; }

    double catalogue = 0;  // seconds
    std::string errors;

  private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Writes every track's bytes into a file of folder and encrypts it, as a backup stores it.
void CopyAndEncrypt(const orvosim::SimLibrary& lib, const std::string& folder) {
    COrvoEncrypt encrypt(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
    for (const orvosim::SimAlbum& album : lib.albums) {
        const std::string albumFolder = folder + "/" + std::to_string(album.id);
        std::filesystem::create_directory(albumFolder);
        for (const orvosim::SimTrack& track : album.tracks) {
            if (!track.hasMedia) continue;
            const std::string plain = albumFolder + "/" + std::to_string(track.id) + ".mp3";
            platform::File out;
            size_t put = 0;
            if (!out.Create(plain) || !out.Write(track.media.data(), track.media.size(), &put) ||
                !out.Close())
                std::abort();
            encrypt.EncryptFile(plain.c_str(),
                                (albumFolder + "/" + std::to_string(track.id) + ".enc").c_str(),
                                lib.serialNumber.c_str());
            std::remove(plain.c_str());
        }
    }
}

void BM_Backup(benchmark::State& state) {
    InitMessageBases();
    CLKSettings::Get().wakeSleepMs = 0;
    const orvosim::SimLibrary lib =
        orvosim::generateLibrary({static_cast<uint32_t>(state.range(0)), kTracks, kTrackBytes});
    double backup = 0, copy = 0, rewrite = 0;
    for (auto _ : state) {
        auto server = bench::StartSim("127.0.9.", lib);
        if (!server) return state.SkipWithError("no free loopback address");
        bench::TempFolder drive, plain;
        TimingSink sink;
        auto start = std::chrono::steady_clock::now();
        CLKBackup command(sink);
        command.SetSource(server->options().address);
        command.SetDrives({drive.path()});
        command.Run();
        backup += Seconds(start);
        server->stop();
        if (!sink.errors.empty()) return state.SkipWithError(sink.errors.c_str());

        start = std::chrono::steady_clock::now();
        CopyAndEncrypt(lib, plain.path());
        copy += Seconds(start);
        rewrite += sink.catalogue;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["backup_s"] = backup / n;
    state.counters["copy_encrypt_s"] = copy / n;
    state.counters["catalogue_s"] = rewrite / n;
    state.counters["backup_per_copy"] = backup / copy;
    state.counters["catalogue_share"] = rewrite / backup;
}

BENCHMARK(BM_Backup)->Arg(100)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
