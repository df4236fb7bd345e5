// The Backup and Restore commands on a generated library served by simulated servers over loopback,
// each next to its floor: for Backup the same bytes down a loopback TCP connection into a file and
// RC4-encrypted into another, for Restore the encrypted files decrypted into a file and sent up a
// loopback connection. Each iteration runs the command and its floor in turn on fresh folders. The
// Backup counters also give the share spent rewriting the catalogue after each album (the time from
// the importer's last output for an album to the announcement of the next album, or of the folder
// list) and the cost per album over the whole run and over its last tenth, at 400 and 1600 albums,
// so that a cost that grows with the catalogue shows.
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
#include "CLKRestore.h"
#include "CLKSettings.h"
#include "CMessageBases.h"
#include "COrvoEncrypt.h"
#include "File.h"
#include "Floors.h"
#include "LibraryGenerator.h"
#include "SimServer.h"

namespace {

// The servers of this benchmark listen on free addresses of this loopback range.
constexpr const char* kRange = "127.0.31.";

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
        if (text.rfind("Backup: Album ", 0) == 0) albumStarts.push_back(now);
        last_ = now;
    }
    void Warning(const std::string&) override { last_ = std::chrono::steady_clock::now(); }
    void Error(const std::string& text) override { errors += text + "\n"; }
    void Progress(const std::string&, int) override { last_ = std::chrono::steady_clock::now(); }
    bool IsAborted() override { return false; }

    double catalogue = 0;  // seconds
    std::string errors;
    std::vector<std::chrono::steady_clock::time_point> albumStarts;  // when each album was announced

  private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

orvosim::SimLibrary Generated(const benchmark::State& state) {
    return orvosim::generateLibrary({static_cast<uint32_t>(state.range(0)),
                                     static_cast<uint32_t>(state.range(1)),
                                     static_cast<uint32_t>(state.range(2)), 1, 0, true});
}

// Points drive letter E at folder while it lives.
class DriveE {
  public:
    explicit DriveE(const std::string& folder) { ::setenv("LODKIT_DRIVE_E", folder.c_str(), 1); }
    ~DriveE() { ::unsetenv("LODKIT_DRIVE_E"); }
};

// Backs lib up from server to drive E; the sink's errors when it failed.
std::string Backup(const orvosim::SimServer& server, TimingSink& sink) {
    CLKBackup command(sink);
    command.SetSource(server.options().address);
    command.SetDrives({"E"});
    command.Run();
    return sink.errors;
}

// Arguments: albums, tracks per album, bytes per track.
void BM_Backup(benchmark::State& state) {
    InitMessageBases();
    CLKSettings::Get().wakeSleepMs = 0;
    const orvosim::SimLibrary lib = Generated(state);
    double backup = 0, floor = 0, rewrite = 0, lastTenth = 0;
    for (auto _ : state) {
        auto server = bench::StartSim(kRange, lib);
        if (!server) return state.SkipWithError("no free loopback address");
        bench::TempFolder drive, plain;
        const DriveE e(drive.path());
        TimingSink sink;
        auto start = std::chrono::steady_clock::now();
        const std::string errors = Backup(*server, sink);
        backup += Seconds(start);
        const auto end = std::chrono::steady_clock::now();
        if (!errors.empty()) return state.SkipWithError(errors.c_str());
        const size_t albums = sink.albumStarts.size();
        const size_t tenth = std::max<size_t>(1, albums / 10);
        if (albums >= tenth)
            lastTenth += std::chrono::duration<double>(end - sink.albumStarts[albums - tenth]).count() /
                         static_cast<double>(tenth);
        rewrite += sink.catalogue;
        const double seconds = bench::BackupFloorSeconds(server->options().address, lib, plain.path());
        server->stop();
        if (seconds < 0) return state.SkipWithError("the floor's copy failed");
        floor += seconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["backup_s"] = backup / n;
    state.counters["floor_s"] = floor / n;
    state.counters["backup_per_floor"] = backup / floor;
    state.counters["catalogue_share"] = rewrite / backup;
    state.counters["per_album_ms"] = 1000 * backup / n / static_cast<double>(lib.albums.size());
    state.counters["last_tenth_per_album_ms"] = 1000 * lastTenth / n;
}

// Arguments as above. The set is made once by a backup; each iteration restores it to an empty server.
void BM_Restore(benchmark::State& state) {
    InitMessageBases();
    CLKSettings::Get().wakeSleepMs = 0;
    const orvosim::SimLibrary lib = Generated(state);
    bench::TempFolder drive, restoreDrive, plain;
    const DriveE e(drive.path());
    {
        auto source = bench::StartSim(kRange, lib);
        if (!source) return state.SkipWithError("no free loopback address");
        TimingSink sink;
        const std::string errors = Backup(*source, sink);
        source->stop();
        if (!errors.empty()) return state.SkipWithError(errors.c_str());
    }
    {
        // The floor's encrypted files.
        auto source = bench::StartSim(kRange, lib);
        if (!source || bench::BackupFloorSeconds(source->options().address, lib, plain.path()) < 0)
            return state.SkipWithError("the floor's set could not be made");
    }
    double restore = 0, floor = 0;
    for (auto _ : state) {
        orvosim::SimLibrary empty;
        empty.nextAlbum = 100000;
        auto destination = bench::StartSim(kRange, empty);
        if (!destination) return state.SkipWithError("no free loopback address");
        TimingSink sink;
        auto start = std::chrono::steady_clock::now();
        CLKRestore command(sink);
        command.SetBackupDrive("E");
        command.SetDestination(destination->options().address);
        command.SetPassword(lib.serialNumber);
        command.SetRestoreDrive(restoreDrive.path());
        command.Run();
        restore += Seconds(start);
        const size_t restored = destination->library().albums.size();
        const std::string address = destination->options().address;
        destination.reset();  // its memory goes before the floor runs
        if (!sink.errors.empty()) return state.SkipWithError(sink.errors.c_str());
        if (restored != lib.albums.size()) return state.SkipWithError("incomplete restore");
        const double seconds = bench::RestoreFloorSeconds(address, lib, plain.path());
        if (seconds < 0) return state.SkipWithError("the floor's copy failed");
        floor += seconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["restore_s"] = restore / n;
    state.counters["floor_s"] = floor / n;
    state.counters["restore_per_floor"] = restore / floor;
}

// Cost per album as the catalogue grows: 400 and 1600 albums of 2 tracks of 20000 bytes.
BENCHMARK(BM_Backup)->Args({400, 2, 20000})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Backup)->Args({1600, 2, 20000})->Iterations(1)->Unit(benchmark::kSecond);
// A shape like a real library's: 10 albums of 12 tracks of 4 MiB (480 MiB).
BENCHMARK(BM_Backup)->Args({10, 12, 4 << 20})->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(BM_Restore)->Args({10, 12, 4 << 20})->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::MainKeepingFreedMemory(argc, argv);
}
