// The backup catalogue: writing and reading the catalogue of 5000 albums of 12 tracks each, and the
// catalogue's part in a backup of 2000 albums. A backup rewrites and re-encrypts the catalogue after
// every album; here that is 2000 successive appends, each followed by the encrypted catalogue
// written to "Backup.enc" (CBackupXML::SaveEncrypted). The rest of such a run is modelled by one
// album's track work as a backup does it: 12 track files of 4 MiB (a four-minute MP3) downloaded
// through PlayerSession from a loopback peer that only streams bytes, each encrypted and its plain
// file deleted (EncryptMedia). A real server is slower than that peer, so the share printed
// at the end is an upper bound.
// The largest catalogue a site holds, 110 000 albums of 12 tracks (about 220 MB encrypted), is read
// as Restore reads it (LoadEncrypted, then TakeAlbums) in a process of its own each time: its peak
// memory (and that over the catalogue's size), and how long the read takes to end once the user aborts at
// moments spread over the read and once its albums are held (the abort's latency, up to the albums and
// catalogue freed).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "RatioReport.h"
#include "StreamingPeer.h"
#include "TransferController.h"
#include "backupset/CBackupXML.h"
#include "backupset/CBackupXMLException.h"
#include "backupset/COrvoEncrypt.h"
#include "backupset/LKMediaEncrypt.h"
#include "messages/CPellaxException.h"
#include "output/CAbortToken.h"

namespace {

constexpr int kAlbums = 5000;
constexpr int kLargeAlbums = 110000;
constexpr int kTracks = 12;
constexpr int kBackupAlbums = 2000;
constexpr size_t kTrackBytes = 4u << 20;
constexpr const char* kSerial = "F00123456789";
constexpr uint32_t kPeerAddress = 0x7F002102u;  // 127.0.33.2, this benchmark's own
constexpr uint32_t kPeerChunk = 1u << 20;

CAlbumList MakeAlbums(int count) {
    CAlbumList albums;
    for (int a = 0; a < count; ++a) {
        CAlbum album;
        album.SetArtist("Artist " + std::to_string(a % 300));
        album.SetTitle("Album title number " + std::to_string(a) + " & friends");
        album.SetGenre("Rock");
        album.SetSubGenre("Caf\xE9");
        album.SetCDDBID("8a0b4c0d");
        for (int t = 1; t <= kTracks; ++t) {
            CTrack track;
            track.SetName("Track name " + std::to_string(t));
            track.SetType(1);
            track.SetLength(200 + t);
            track.SetHasMedia(true);
            track.SetMediaFileName("E:\\Orvo Server Backup\\Album title number " + std::to_string(a) + "\\" +
                                   std::to_string(t) + "_Track name.enc");
            album.GetTracks().push_back(track);
        }
        albums.push_back(album);
    }
    return albums;
}

// The folder of this run's files, removed at exit.
bench::TempFolder& Files() {
    static bench::TempFolder folder("bench-catalogue");
    return folder;
}

COrvoEncrypt MakeEncrypt() {
    return COrvoEncrypt(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
}

void BM_WriteCatalogue(benchmark::State& state) {
    const CAlbumList albums = MakeAlbums(kAlbums);
    const std::string path = Files().File("write.xml");
    for (auto _ : state) {
        state.PauseTiming();  // a new file each time: emptying the last one waits for the disk
        std::remove(path.c_str());
        state.ResumeTiming();
        CBackupXML xml;
        xml.CreateDocument(albums);
        xml.SaveDocument(path);
    }
}

void BM_ReadCatalogue(benchmark::State& state) {
    const std::string path = Files().File("read.xml");
    {
        CBackupXML xml;
        xml.CreateDocument(MakeAlbums(kAlbums));
        xml.SaveDocument(path);
    }
    for (auto _ : state) {
        CBackupXML xml;
        xml.Initialise();
        xml.LoadDocument(path);
        CAlbumList albums;
        xml.ReadAlbums(albums);
        if (albums.size() != kAlbums) state.SkipWithError("wrong album count");
    }
}

// What one read of the large catalogue in a process of its own gave.
struct LargeRead {
    bool ok = false;
    double seconds = 0;       // from the start to the end of the read (aborted or not)
    double abortSeconds = 0;  // from the abort to the end, albums and catalogue freed
    long peakKiB = 0;         // the process's peak resident size
    uint64_t albums = 0;      // read (none when aborted)
};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs work in a child process and returns what it wrote into its pipe; false when it failed.
template <typename T, typename Work>
bool InChild(T* result, Work work) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        T out = work();
        const bool written = write(fds[1], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    const bool read =
        pid > 0 && ::read(fds[0], result, sizeof *result) == static_cast<ssize_t>(sizeof *result);
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The large catalogue, encrypted, written by a child so that this process never holds its albums.
const std::string& LargeCatalogue() {
    static const std::string path = [] {
        const std::string file = Files().File("large.enc");
        bool made = false;
        InChild(&made, [&] {
            try {
                CBackupXML xml;
                xml.CreateDocument(MakeAlbums(kLargeAlbums));
                COrvoEncrypt encrypt = MakeEncrypt();
                xml.SaveEncrypted(file, encrypt, kSerial);
                return true;
            } catch (...) {
                return false;
            }
        });
        return made ? file : std::string();
    }();
    return path;
}

// Reads the large catalogue as Restore does, in a child; abortAfter seconds after the start (never
// when negative) the user aborts. Albums read are held until the abort comes, as the steps after
// the read hold them.
LargeRead ReadLarge(double abortAfter) {
    LargeRead result;
    const std::string& path = LargeCatalogue();
    if (path.empty()) return result;
    const std::string folder = path.substr(0, path.rfind('/'));
    InChild(&result, [&] {
        LargeRead out;
        std::atomic<bool> aborted{false};
        std::chrono::steady_clock::time_point abortedAt;
        const CAbortToken token([&] { return aborted.load(); });
        const auto start = std::chrono::steady_clock::now();
        std::thread user;
        if (abortAfter >= 0) {
            user = std::thread([&] {
                std::this_thread::sleep_until(start + std::chrono::duration<double>(abortAfter));
                abortedAt = std::chrono::steady_clock::now();
                aborted = true;
            });
        }
        try {
            CAlbumList albums;
            {
                CBackupXML xml;
                xml.Initialise();
                xml.SetAbortToken(&token);
                COrvoEncrypt decrypt = MakeEncrypt();
                xml.LoadEncrypted(folder, "large.enc", decrypt, kSerial, "no XML");
                xml.TakeAlbums(albums);
            }
            out.albums = albums.size();
            for (; abortAfter >= 0; std::this_thread::yield())
                token.ThrowIfAborted<CBackupXMLException>();  // the next step asks
            out.ok = true;
        } catch (const CPellaxException& e) {
            out.ok = e.IsUserAbort();
        }
        out.seconds = Since(start);
        if (user.joinable()) {
            user.join();
            out.abortSeconds = Since(abortedAt);
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        out.peakKiB = usage.ru_maxrss;
        return out;
    });
    return result;
}

// One iteration: the large catalogue read whole, then read again with the user's abort at eight
// moments spread over the read and once its albums are held. Counters: the peak memory of a whole
// read, its time, and the longest wait from an abort to the end.
void BM_ReadLargeCatalogue(benchmark::State& state) {
    for (auto _ : state) {
        const LargeRead whole = ReadLarge(-1);
        if (!whole.ok || whole.albums != kLargeAlbums) {
            state.SkipWithError("the large catalogue did not read");
            return;
        }
        double longest = 0;
        for (int k = 1; k <= 9; ++k) {
            const LargeRead aborted = ReadLarge(whole.seconds * k / 8.5);  // the last once it is held
            if (!aborted.ok) {
                state.SkipWithError("an aborted read failed");
                return;
            }
            longest = std::max(longest, aborted.abortSeconds);
        }
        const double catalogue =
            static_cast<double>(std::ifstream(LargeCatalogue(), std::ios::ate).tellg()) / 1e6;
        state.counters["catalogue_MB"] = catalogue;
        state.counters["peak_MB"] = static_cast<double>(whole.peakKiB) * 1024 / 1e6;
        state.counters["peak_per_catalogue"] = static_cast<double>(whole.peakKiB) * 1024 / 1e6 / catalogue;
        state.counters["read_s"] = whole.seconds;
        state.counters["longest_abort_s"] = longest;
    }
}

// One iteration: the catalogue's work in a backup of 2000 albums, as the backup does it.
void BM_BackupCatalogueRewrites(benchmark::State& state) {
    const CAlbumList albums = MakeAlbums(kBackupAlbums);
    const std::string path = Files().File("Backup.enc");
    COrvoEncrypt encrypt = MakeEncrypt();
    for (auto _ : state) {
        CBackupXML xml;
        xml.CreateDocument({});
        for (const CAlbum& album : albums) {
            xml.AppendAlbum(album);
            xml.SaveEncrypted(path, encrypt, kSerial);
        }
        CBackupXML::RemoveSideFile(path);
    }
}

// The peer's side of one album: the greeting, the revision, each track's file, the goodbye.
void ServeAlbum(const bench::StreamingPeer& peer, int fd) {
    using namespace bench;
    sendAll(fd, greeting());
    skip(fd, 4);  // FreeSpaceRequest
    sendAll(fd, msg(20, be32(1000)));
    for (int t = 0; t < kTracks; ++t) {
        skip(fd, 8);  // TrackFileRequest
        sendAll(fd, msg(39, be32(kTrackBytes)));
        peer.streamChunks(fd, kTrackBytes);
        skip(fd, 4);  // AckMessage
    }
    skip(fd, 4);  // ByeMessage
}

// One iteration: one album's tracks downloaded, encrypted and their plain files deleted, over a
// transfer connection opened for the album; the encrypted files are new files every time.
void BM_BackupAlbumTracks(benchmark::State& state) {
    static bench::StreamingPeer peer(kPeerAddress, kPeerChunk);
    std::vector<std::string> plain;
    std::vector<std::string> encrypted;
    for (int t = 1; t <= kTracks; ++t) {
        plain.push_back(Files().File("track" + std::to_string(t) + ".mp3"));
        encrypted.push_back(Files().File("track" + std::to_string(t) + ".enc"));
    }
    orvo::TransferController controller(100, 30000);  // the application's steps and time-out
    for (auto _ : state) {
        state.PauseTiming();
        for (const std::string& file : encrypted) std::remove(file.c_str());
        state.ResumeTiming();
        std::thread served = peer.serve([](int fd) { ServeAlbum(peer, fd); });
        orvo::PlayerSession session;
        bool ok = session.connect(peer.server()) == 0;
        for (int t = 0; ok && t < kTracks; ++t) {
            ok = session.getTrackFile(plain[t].c_str(), static_cast<uint32_t>(t + 1), &controller);
            CTrack track;
            track.SetType(1);
            track.SetHasMedia(true);
            track.SetMediaFileName(plain[t]);
            if (ok) EncryptMedia(track, kSerial, nullptr);
        }
        session.close();
        served.join();
        if (!ok) state.SkipWithError(session.lastError().c_str());
    }
}

BENCHMARK(BM_WriteCatalogue)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_ReadCatalogue)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_ReadLargeCatalogue)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BackupCatalogueRewrites)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_BackupAlbumTracks)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", bench::Best);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {},
                                {{"catalogue in a backup of 2000 albums", "BM_BackupCatalogueRewrites",
                                  "BM_BackupAlbumTracks", kBackupAlbums}},
                                {}, 3);
}
