// Track-file download and upload of 64 MiB over loopback through PlayerSession, against a peer that
// only streams the bytes, next to plain loopback TCP copies of the same bytes: one that keeps them in
// memory, and the like-for-like ones that write them into a file (download) or read them from a file
// (upload) on the same file system. The ratios at the end compare each transfer with its baseline;
// the paired ones run transfer and baseline in turn within each iteration.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "PlayerSession.h"
#include "RatioReport.h"
#include "StreamingPeer.h"
#include "TransferController.h"

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kFileSize = 64u << 20;
constexpr uint32_t kPeerChunk = 1u << 20;
constexpr uint32_t kPeerAddress = 0x7F002101u;  // 127.0.33.1, this benchmark's own

StreamingPeer& peer() {
    static StreamingPeer instance(kPeerAddress, kPeerChunk);
    return instance;
}

// A file of this process under /tmp, removed at exit; `filled`: made with kFileSize bytes.
class TempFile {
  public:
    TempFile(const char* name, bool filled)
        : path_("/tmp/orvocoms-bench-" + std::to_string(getpid()) + "-" + name) {
        if (!filled) return;
        std::ofstream out(path_, std::ios::binary);
        const std::string block(kPeerChunk, 'u');
        for (uint32_t n = 0; n < kFileSize; n += kPeerChunk) out << block;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

const TempFile& uploadSource() {
    static const TempFile file("upload", true);
    return file;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each of the transfers below moves kFileSize bytes once and returns the seconds it took, or -1
// when it failed. A transfer into a file first removes the last one's file, untimed: every
// transfer writes a file anew, and emptying one whose pages are still being written back waits
// for the disk.

double downloadOnce() {
    static const TempFile file("download", false);
    std::remove(file.path().c_str());
    orvo::TransferController controller(64, 30000);
    const auto start = Clock::now();
    std::thread served = peer().serve([](int fd) {
        sendAll(fd, greeting());
        skip(fd, 4);  // FreeSpaceRequest
        sendAll(fd, msg(20, be32(1000)));
        skip(fd, 8);  // TrackFileRequest
        sendAll(fd, msg(39, be32(kFileSize)));
        peer().streamChunks(fd, kFileSize);
        skip(fd, 4);  // AckMessage
    });
    orvo::PlayerSession session;
    const bool ok =
        session.connect(peer().server()) == 0 && session.getTrackFile(file.path().c_str(), 1, &controller);
    session.close();
    served.join();
    return ok ? secondsSince(start) : -1;
}

double uploadOnce() {
    const std::string& path = uploadSource().path();
    orvo::TransferController controller(64, 30000);
    const auto start = Clock::now();
    std::thread served = peer().serve([](int fd) {
        sendAll(fd, greeting());
        skip(fd, 4 + 4 + 5 + 4 + 5 * 4);  // AddTrackRequest named "t"
        sendAll(fd, msg(33, be32(1)));
        std::vector<char> buffer(kPeerChunk + 1);
        for (uint32_t got = 0; got < kFileSize;) {
            char head[8];
            readAll(fd, head, 8);
            const uint32_t length = (uint32_t(uint8_t(head[4])) << 24) | (uint32_t(uint8_t(head[5])) << 16) |
                                    (uint32_t(uint8_t(head[6])) << 8) | uint8_t(head[7]);
            readAll(fd, buffer.data(), length);
            got += length;
        }
        sendAll(fd, msg(11));
        skip(fd, 4);  // EndChangesMessage
        sendAll(fd, msg(11));
    });
    orvo::PlayerSession session;
    const bool ok = session.connect(peer().server()) == 0 &&
                    session.addTrack(1, "t", "", path.c_str(), 1, 0, kFileSize, 0, false, &controller) == 1;
    session.close();
    served.join();
    return ok ? secondsSince(start) : -1;
}

// A client socket connected to the peer.
int connectToPeer() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in where = peer().socketAddress();
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The peer streams the bytes; they are received into memory, or into `file` when it is open.
double receiveRaw(int file) {
    static std::vector<char> buffer(kPeerChunk);
    const auto start = Clock::now();
    std::thread served = peer().serve([](int fd) { peer().streamRaw(fd, kFileSize); });
    const int fd = connectToPeer();
    bool ok = fd >= 0;
    for (uint32_t got = 0; ok && got < kFileSize;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        ok = n > 0 && (file < 0 || ::write(file, buffer.data(), static_cast<size_t>(n)) == n);
        got += static_cast<uint32_t>(n);
    }
    ::close(fd);
    served.join();
    return ok ? secondsSince(start) : -1;
}

double copyInMemoryOnce() {
    return receiveRaw(-1);
}

// The like-for-like baseline of the download: the same bytes into a file created anew.
double copyToFileOnce() {
    static const TempFile file("copy-to-file", false);
    std::remove(file.path().c_str());
    const auto start = Clock::now();
    const int fd = ::open(file.path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const double received = fd >= 0 ? receiveRaw(fd) : -1;
    if (fd >= 0) ::close(fd);
    return received < 0 ? -1 : secondsSince(start);
}

// The like-for-like baseline of the upload: the same bytes read from a file and sent; the peer reads
// them all and closes, as the session waits for the peer's acknowledgement.
double copyFromFileOnce() {
    static std::vector<char> buffer(kPeerChunk);
    const std::string& path = uploadSource().path();
    const auto start = Clock::now();
    std::thread served = peer().serve([](int fd) {
        std::vector<char> sink(kPeerChunk);
        while (::recv(fd, sink.data(), sink.size(), 0) > 0) {
        }
    });
    const int fd = connectToPeer();
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && file >= 0;
    for (uint32_t sent = 0; ok && sent < kFileSize;) {
        const ssize_t n = ::read(file, buffer.data(), buffer.size());
        ok = n > 0;
        if (ok) sendAll(fd, buffer.data(), static_cast<size_t>(n));
        sent += static_cast<uint32_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    char end;
    ok = ok && ::recv(fd, &end, 1, 0) == 0;
    if (file >= 0) ::close(file);
    ::close(fd);
    served.join();
    return ok ? secondsSince(start) : -1;
}

void BM_Download(benchmark::State& state) {
    RunTimed(state, downloadOnce, kFileSize);
}
void BM_Upload(benchmark::State& state) {
    RunTimed(state, uploadOnce, kFileSize);
}
void BM_PlainTcpCopy(benchmark::State& state) {
    RunTimed(state, copyInMemoryOnce, kFileSize);
}
void BM_PlainTcpCopyToFile(benchmark::State& state) {
    RunTimed(state, copyToFileOnce, kFileSize);
}
void BM_PlainTcpCopyFromFile(benchmark::State& state) {
    RunTimed(state, copyFromFileOnce, kFileSize);
}
void BM_DownloadPaired(benchmark::State& state) {
    RunPaired(state, downloadOnce, copyToFileOnce);
}
void BM_UploadPaired(benchmark::State& state) {
    RunPaired(state, uploadOnce, copyFromFileOnce);
}

}  // namespace

BENCHMARK(BM_Download)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_Upload)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_PlainTcpCopy)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_PlainTcpCopyToFile)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_PlainTcpCopyFromFile)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_DownloadPaired)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", bench::Best)
    ->ComputeStatistics("max", bench::Most);
BENCHMARK(BM_UploadPaired)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", bench::Best)
    ->ComputeStatistics("max", bench::Most);

int main(int argc, char** argv) {
    return bench::RunWithRatios(
        argc, argv,
        {{"download / plain copy into a file", "BM_Download", "BM_PlainTcpCopyToFile"},
         {"upload / plain copy from a file", "BM_Upload", "BM_PlainTcpCopyFromFile"},
         {"download / plain copy in memory", "BM_Download", "BM_PlainTcpCopy"},
         {"upload / plain copy in memory", "BM_Upload", "BM_PlainTcpCopy"}},
        {},
        {{"download / plain copy into a file", "BM_DownloadPaired"},
         {"upload / plain copy from a file", "BM_UploadPaired"}});
}
