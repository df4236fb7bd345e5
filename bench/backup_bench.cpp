// The Backup and Restore commands on a generated library served by simulated servers over loopback,
// the servers in a process of their own (SimHost), each command next to its floor: for Backup the
// same bytes down a loopback TCP connection into a file and RC4-encrypted into another, for Restore
// the encrypted files decrypted into a file and sent up a loopback connection. The headline figures
// run the shipped lodkit as a user does, a process of its own with its log file and console, the
// floor's copying in a process of its own too, the two taking turns within every iteration; the
// ratio of the pairs is printed with its spread. In this process, with no console: each command
// beside its floor, and for Backup the share spent rewriting the catalogue after each album (the
// time from the importer's last output for an album to the announcement of the next album, or of
// the folder list) and the cost per album over the whole run and over its last tenth, at 400 and
// 1600 albums, so that a cost that grows with the catalogue shows. And how long a Restore of a
// large set (10 000 and 110 000 albums of 12 tracks) takes from its start to its first album, beside
// the catalogue's read, and how many of the set's track files it opened by then.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "Floors.h"
#include "LibraryGenerator.h"
#include "LodkitProgram.h"
#include "RatioReport.h"
#include "SimHost.h"
#include "backupset/CBackupXML.h"
#include "backupset/COrvoEncrypt.h"
#include "commands/CLKBackup.h"
#include "commands/CLKRestore.h"
#include "messages/CPellaxException.h"
#include "program/LKMessageBases.h"
#include "settings/CLKSettings.h"

namespace {

// The servers of this benchmark listen on free addresses of this loopback range.
constexpr const char* kRange = "127.0.31.";
// The address of a floor that has no server to stand beside (its connection's ports are its own).
constexpr const char* kFloorAddress = "127.0.31.1";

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

// The drive variable that points drive letter E at folder, for the program.
std::string DriveE(const std::string& folder) {
    return "LODKIT_DRIVE_E=" + folder;
}

// Points drive letter E at folder while it lives, for this process.
class ScopedDriveE {
  public:
    explicit ScopedDriveE(const std::string& folder) { ::setenv("LODKIT_DRIVE_E", folder.c_str(), 1); }
    ~ScopedDriveE() { ::unsetenv("LODKIT_DRIVE_E"); }
    ScopedDriveE(const ScopedDriveE&) = delete;
    ScopedDriveE& operator=(const ScopedDriveE&) = delete;
};

// The encrypted track files of the backup set on drive folder.
size_t TrackFiles(const std::string& drive) {
    size_t files = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(drive, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().extension() == ".enc" && it->path().filename() != "Backup.enc") ++files;
    }
    return files;
}

size_t TrackCount(const orvosim::SimLibrary& lib) {
    size_t tracks = 0;
    for (const orvosim::SimAlbum& album : lib.albums) tracks += album.tracks.size();
    return tracks;
}

// Backs the server at address up to drive E in this process; the sink's errors when it failed.
std::string Backup(const std::string& address, TimingSink& sink) {
    CLKBackup command(sink);
    command.SetSource(address);
    command.SetDrives({"E"});
    command.Run();
    return sink.errors;
}

// Backup in this process, beside its floor after it in the same iteration.
void BM_Backup(benchmark::State& state) {
    InitMessageBases();
    CLKSettings::Get().wakeSleepMs = 0;
    const orvosim::LibraryShape shape = bench::GeneratedShape(state);
    const orvosim::SimLibrary lib = orvosim::generateLibrary(shape);
    bench::HostedServer server(kRange, shape);
    if (!server) return state.SkipWithError("no free loopback address");
    double backup = 0, floor = 0, rewrite = 0, lastTenth = 0;
    for (auto _ : state) {
        bench::TempFolder drive, plain;
        const ScopedDriveE e(drive.path());
        TimingSink sink;
        auto start = std::chrono::steady_clock::now();
        const std::string errors = Backup(server.address(), sink);
        backup += Seconds(start);
        const auto end = std::chrono::steady_clock::now();
        if (!errors.empty()) return state.SkipWithError(errors.c_str());
        const size_t albums = sink.albumStarts.size();
        const size_t tenth = std::max<size_t>(1, albums / 10);
        if (albums >= tenth)
            lastTenth += std::chrono::duration<double>(end - sink.albumStarts[albums - tenth]).count() /
                         static_cast<double>(tenth);
        rewrite += sink.catalogue;
        const double seconds = bench::BackupFloorSeconds(server.address(), lib, plain.path());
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

// Restore in this process, beside its floor after it in the same iteration. The set is made once
// by a backup; each iteration restores it to an empty server.
void BM_Restore(benchmark::State& state) {
    InitMessageBases();
    CLKSettings::Get().wakeSleepMs = 0;
    const orvosim::LibraryShape shape = bench::GeneratedShape(state);
    const orvosim::SimLibrary lib = orvosim::generateLibrary(shape);
    bench::TempFolder drive, restoreDrive, plain;
    const ScopedDriveE e(drive.path());
    {
        bench::HostedServer source(kRange, shape);
        if (!source) return state.SkipWithError("no free loopback address");
        TimingSink sink;
        const std::string errors = Backup(source.address(), sink);
        if (!errors.empty()) return state.SkipWithError(errors.c_str());
        // The floor's encrypted files.
        if (bench::BackupFloorSeconds(source.address(), lib, plain.path()) < 0)
            return state.SkipWithError("the floor's set could not be made");
    }
    bench::SimHost::Get().Warm(bench::MediaBytes(lib));
    double restore = 0, floor = 0;
    for (auto _ : state) {
        bench::HostedServer destination(kRange, shape, true);
        if (!destination) return state.SkipWithError("no free loopback address");
        TimingSink sink;
        auto start = std::chrono::steady_clock::now();
        CLKRestore command(sink);
        command.SetBackupDrive("E");
        command.SetDestination(destination.address());
        command.SetPassword(lib.serialNumber);
        command.SetRestoreDrive(restoreDrive.path());
        command.Run();
        restore += Seconds(start);
        const std::string address = destination.address();
        if (!destination.StopHoldingAllOf(lib) || !sink.errors.empty())
            return state.SkipWithError(("incomplete restore: " + sink.errors).c_str());
        const double seconds = bench::RestoreFloorSeconds(address, lib, plain.path());
        if (seconds < 0) return state.SkipWithError("the floor's copy failed");
        floor += seconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["restore_s"] = restore / n;
    state.counters["floor_s"] = floor / n;
    state.counters["restore_per_floor"] = restore / floor;
}

// The shipped program's backup beside its floor, taking turns within each iteration, each on a
// fresh drive. The paired "ratio" is lodkit's time / the floor's.
void BM_BackupProgram(benchmark::State& state) {
    const orvosim::LibraryShape shape = bench::GeneratedShape(state);
    const orvosim::SimLibrary lib = orvosim::generateLibrary(shape);
    bench::HostedServer source(kRange, shape);
    if (!source) return state.SkipWithError("no free loopback address");
    bench::CpuTally cpu;
    auto backup = [&] {
        const bench::TempFolder drive("backup-program"), run("backup-program-run");
        const bench::ProgramRun program =
            cpu.Lodkit({"-S", source.address(), "-Backup", "E"}, run.path(), {DriveE(drive.path())});
        return program.Clean() && TrackFiles(drive.path()) == TrackCount(lib) ? program.seconds : -1.0;
    };
    auto floor = [&] {
        const bench::TempFolder plain("backup-floor");
        return cpu.Floor(
            [&] { return bench::BackupFloorSeconds(source.address(), lib, plain.path(), true); });
    };
    bench::RunAgainstFloor(state, backup, floor);
    cpu.Report(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench::MediaBytes(lib)));
}

// The shipped program's restore beside its floor, taking turns within each iteration: the set made
// once by the program, restored each time to a fresh destination in the servers' process, which
// stores into memory it used before. The paired "ratio" is lodkit's time / the floor's.
void BM_RestoreProgram(benchmark::State& state) {
    const orvosim::LibraryShape shape = bench::GeneratedShape(state);
    const orvosim::SimLibrary lib = orvosim::generateLibrary(shape);
    const bench::TempFolder drive("restore-set"), plain("restore-floor-set");
    {
        bench::HostedServer source(kRange, shape);
        if (!source) return state.SkipWithError("no free loopback address");
        const bench::TempFolder run("restore-set-run");
        if (!bench::RunLodkit({"-S", source.address(), "-Backup", "E"}, run.path(), {DriveE(drive.path())})
                 .Clean())
            return state.SkipWithError("the backup set could not be made");
        if (bench::BackupFloorSeconds(source.address(), lib, plain.path()) < 0)
            return state.SkipWithError("the floor's set could not be made");
    }
    bench::SimHost::Get().Warm(bench::MediaBytes(lib));
    bench::CpuTally cpu;
    auto restore = [&] {
        const bench::TempFolder temp("restore-program"), run("restore-program-run");
        bench::HostedServer destination(kRange, shape, true);
        if (!destination) return -1.0;
        const bench::ProgramRun program =
            cpu.Lodkit({"-D", destination.address(), "-Restore", "E", "-RestoreDrive", temp.path(),
                        "-RestorePassword", lib.serialNumber},
                       run.path(), {DriveE(drive.path())});
        return program.Clean() && destination.StopHoldingAllOf(lib) ? program.seconds : -1.0;
    };
    auto floor = [&] {
        return cpu.Floor([&] { return bench::RestoreFloorSeconds(kFloorAddress, lib, plain.path(), true); });
    };
    bench::RunAgainstFloor(state, restore, floor);
    cpu.Report(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench::MediaBytes(lib)));
}

// Counts the files opened in a set's album folders (inotify, on a thread of its own so that its
// queue never overflows). Count is called from the main thread.
class OpenCount {
  public:
    explicit OpenCount(const std::vector<std::string>& folders)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const std::string& folder : folders)
            ok_ = ok_ && inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ONLYDIR) >= 0;
        reader_ = std::thread([this] {
            for (pollfd p{fd_, POLLIN, 0}; !stop_; p.revents = 0) {
                if (::poll(&p, 1, 20) > 0) Drain();
            }
        });
    }
    ~OpenCount() {
        stop_ = true;
        reader_.join();
        ::close(fd_);
    }
    OpenCount(const OpenCount&) = delete;
    OpenCount& operator=(const OpenCount&) = delete;

    // The files opened so far; -1 when they could not all be counted.
    double Count() {
        Drain();
        const std::lock_guard<std::mutex> lock(mutex_);
        return ok_ ? static_cast<double>(opened_) : -1;
    }

  private:
    void Drain() {
        const std::lock_guard<std::mutex> lock(mutex_);
        alignas(inotify_event) char buffer[1 << 16];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_Q_OVERFLOW) != 0) ok_ = false;
                if ((event->mask & IN_OPEN) != 0 && (event->mask & IN_ISDIR) == 0) ++opened_;
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

    int fd_;
    std::mutex mutex_;  // guards the reads and the count
    bool ok_ = true;
    uint64_t opened_ = 0;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

// Output that goes nowhere, noting when the destination's albums are first asked for (the
// catalogue has been read) and when the first album begins, which it answers with the user's abort.
class FirstAlbumSink : public COutputSink {
  public:
    explicit FirstAlbumSink(OpenCount& opens) : opens_(opens) {}
    void Info(const std::string& text) override {
        const auto now = std::chrono::steady_clock::now();
        if (text.rfind("Exporter: Filtering Albums.", 0) == 0) read = now;
        if (aborted_ || text.rfind("Restore: Album 1 of ", 0) != 0) return;
        first = now;
        opened = opens_.Count();
        aborted_ = true;
    }
    void Warning(const std::string&) override {}
    void Error(const std::string& text) override { errors += text + "\n"; }
    void Progress(const std::string&, int) override {}
    bool IsAborted() override { return aborted_; }

    std::chrono::steady_clock::time_point read, first;  // the catalogue read; the first album begun
    double opened = -1;                                 // the set's files opened by then
    std::string errors;

  private:
    OpenCount& opens_;
    bool aborted_ = false;
};

constexpr int kSetTracks = 12;  // of every album of the large sets

// Writes a set of albums albums of kSetTracks empty track files each on drive folder, its
// catalogue encrypted with password; false when it could not be made. Into *folders its album folders.
bool MakeLargeSet(int albums, const std::string& drive, const char* password,
                  std::vector<std::string>* folders) {
    const std::string set = drive + "/Orvo Server Backup";
    if (::mkdir(set.c_str(), 0700) != 0) return false;
    CAlbumList list;
    for (int a = 1; a <= albums; ++a) {
        const std::string title = "Album " + std::to_string(a);
        folders->push_back(set + "/" + title);
        if (::mkdir(folders->back().c_str(), 0700) != 0) return false;
        CAlbum album;
        album.SetTitle(title);
        album.SetArtist("Artist " + std::to_string(a % 300));
        album.SetGenre("Rock");
        album.SetCDDBID("cd" + std::to_string(a));
        for (int t = 1; t <= kSetTracks; ++t) {
            const std::string file = std::to_string(t) + "_Track " + std::to_string(t) + ".enc";
            const int fd =
                ::open((folders->back() + "/" + file).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            if (fd < 0) return false;
            ::close(fd);
            CTrack track;
            track.SetName("Track " + std::to_string(t));
            track.SetType(1);
            track.SetLength(200 + t);
            track.SetHasMedia(true);
            track.SetMediaFileName("E:\\Orvo Server Backup\\" + title + "\\" + file);
            album.GetTracks().push_back(track);
        }
        list.push_back(album);
    }
    CBackupXML xml;
    xml.CreateDocument(list);
    COrvoEncrypt encrypt(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
    xml.SaveEncrypted(set + "/Backup.enc", encrypt, password);
    return true;
}

// A Restore of a set of range(0) albums of 12 tracks, in this process, to an empty destination,
// up to its first album (answered with the user's abort). Counters: the time from the start to the
// first album, to the catalogue's end (the destination's albums asked for), the difference, and
// the track files opened before the first album.
void BM_RestoreFirstAlbum(benchmark::State& state) {
    InitMessageBases();
    CLKSettings::Get().wakeSleepMs = 0;
    const int albums = static_cast<int>(state.range(0));
    constexpr const char* kPassword = "F00123456789";
    bench::TempFolder drive("restore-large"), restoreDrive("restore-large-temp");
    const ScopedDriveE e(drive.path());
    std::vector<std::string> folders;
    if (!MakeLargeSet(albums, drive.path(), kPassword, &folders))
        return state.SkipWithError("the set could not be made");
    double first = 0, read = 0, opened = 0;
    for (auto _ : state) {
        bench::HostedServer destination(kRange, orvosim::LibraryShape{}, true);
        if (!destination) return state.SkipWithError("no free loopback address");
        OpenCount opens(folders);
        FirstAlbumSink sink(opens);
        const auto start = std::chrono::steady_clock::now();
        try {
            CLKRestore command(sink);
            command.SetBackupDrive("E");
            command.SetDestination(destination.address());
            command.SetPassword(kPassword);
            command.SetRestoreDrive(restoreDrive.path());
            command.Run();
        } catch (const CPellaxException& e) {
            if (!e.IsUserAbort()) return state.SkipWithError(e.GetMessage().c_str());
        }
        if (sink.opened < 0 || !sink.errors.empty())
            return state.SkipWithError(("no first album: " + sink.errors).c_str());
        first += std::chrono::duration<double>(sink.first - start).count();
        read += std::chrono::duration<double>(sink.read - start).count();
        opened += sink.opened;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_album_s"] = first / n;
    state.counters["catalogue_read_s"] = read / n;
    state.counters["after_read_s"] = (first - read) / n;
    state.counters["opened_files"] = opened / n;
}

}  // namespace

// The headline: a shape like a real library's, 10 albums of 12 tracks of 4 MiB (480 MiB).
BENCHMARK(BM_BackupProgram)
    ->Args({10, 12, 4 << 20})
    ->Iterations(8)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_RestoreProgram)
    ->Args({10, 12, 4 << 20})
    ->Iterations(8)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// In this process: cost per album as the catalogue grows, 400 and 1600 albums of 2 tracks of 20000
// bytes; then the real library's shape.
BENCHMARK(BM_Backup)->Args({400, 2, 20000})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Backup)->Args({1600, 2, 20000})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Backup)->Args({10, 12, 4 << 20})->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore)->Args({10, 12, 4 << 20})->Iterations(2)->Unit(benchmark::kMillisecond);
// A large set's first album: 10 000 and 110 000 albums.
BENCHMARK(BM_RestoreFirstAlbum)->Arg(10000)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_RestoreFirstAlbum)->Arg(110000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) {
    bench::SimHost::Start();
    return bench::RunWithRatios(
        argc, argv, {}, {},
        {{"backup program / floor", "BM_BackupProgram"}, {"restore program / floor", "BM_RestoreProgram"}},
        1);
}
