// Track-file download and upload of 64 MiB over loopback through PlayerSession, against a peer that
// only streams the bytes, next to plain loopback TCP copies of the same bytes: one that keeps them in
// memory, and the like-for-like ones that write them into a file (download) or read them from a file
// (upload) on the same file system. The ratios at the end compare each transfer with its baseline.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PlayerSession.h"
#include "RatioReport.h"
#include "StreamingPeer.h"
#include "TransferController.h"

namespace {

constexpr uint32_t kFileSize = 64u << 20;
constexpr uint32_t kPeerChunk = 1u << 20;
constexpr uint32_t kPeerAddress = 0x7F0001C8u;  // 127.0.1.200

// Removes the last run's file outside the timing: every transfer writes a file anew, and emptying
// one whose pages are still being written back waits for the disk.
void removeOutside(benchmark::State& state, const std::string& path) {
    state.PauseTiming();
    std::remove(path.c_str());
    state.ResumeTiming();
}

using namespace bench;

StreamingPeer& peer() {
    static StreamingPeer instance(kPeerAddress, kPeerChunk);
    return instance;
}

orvo::ServerInfo server() {
    return peer().server();
}

void BM_Download(benchmark::State& state) {
    const std::string path = "/tmp/orvocoms-bench-download";
    orvo::TransferController controller(64, 30000);
    for (auto _ : state) {
        removeOutside(state, path);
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
        if (session.connect(server()) != 0 || !session.getTrackFile(path.c_str(), 1, &controller)) {
            state.SkipWithError(session.lastError().c_str());
        }
        session.close();
        served.join();
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

void BM_Upload(benchmark::State& state) {
    const std::string path = "/tmp/orvocoms-bench-upload";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string block(kPeerChunk, 'u');
        for (uint32_t n = 0; n < kFileSize; n += kPeerChunk) out << block;
    }
    orvo::TransferController controller(64, 30000);
    for (auto _ : state) {
        std::thread served = peer().serve([](int fd) {
            sendAll(fd, greeting());
            skip(fd, 4 + 4 + 5 + 4 + 5 * 4);  // AddTrackRequest named "t"
            sendAll(fd, msg(33, be32(1)));
            std::vector<char> buffer(kPeerChunk + 1);
            for (uint32_t got = 0; got < kFileSize;) {
                char head[8];
                readAll(fd, head, 8);
                const uint32_t length = (uint32_t(uint8_t(head[4])) << 24) |
                                        (uint32_t(uint8_t(head[5])) << 16) |
                                        (uint32_t(uint8_t(head[6])) << 8) | uint8_t(head[7]);
                readAll(fd, buffer.data(), length);
                got += length;
            }
            sendAll(fd, msg(11));
            skip(fd, 4);  // EndChangesMessage
            sendAll(fd, msg(11));
        });
        orvo::PlayerSession session;
        if (session.connect(server()) != 0 ||
            session.addTrack(1, "t", "", path.c_str(), 1, 0, kFileSize, 0, false, &controller) != 1) {
            state.SkipWithError("upload failed");
        }
        session.close();
        served.join();
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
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

// Receives kFileSize bytes into memory, or into `file` when it is open; false when they did not all come.
bool receiveRaw(int fd, std::vector<char>& buffer, int file) {
    for (uint32_t got = 0; got < kFileSize;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) return false;
        if (file >= 0 && ::write(file, buffer.data(), static_cast<size_t>(n)) != n) return false;
        got += static_cast<uint32_t>(n);
    }
    return true;
}

void BM_PlainTcpCopy(benchmark::State& state) {
    std::vector<char> buffer(kPeerChunk);
    for (auto _ : state) {
        std::thread served = peer().serve([](int fd) { peer().streamRaw(fd, kFileSize); });
        const int fd = connectToPeer();
        if (fd < 0 || !receiveRaw(fd, buffer, -1)) state.SkipWithError("copy");
        ::close(fd);
        served.join();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

// The like-for-like baseline of BM_Download: the same bytes into a file created anew each time.
void BM_PlainTcpCopyToFile(benchmark::State& state) {
    const std::string path = "/tmp/orvocoms-bench-copy-to-file";
    std::vector<char> buffer(kPeerChunk);
    for (auto _ : state) {
        removeOutside(state, path);
        std::thread served = peer().serve([](int fd) { peer().streamRaw(fd, kFileSize); });
        const int fd = connectToPeer();
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || file < 0 || !receiveRaw(fd, buffer, file)) state.SkipWithError("copy to file");
        ::close(file);
        ::close(fd);
        served.join();
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

// The like-for-like baseline of BM_Upload: the same bytes read from a file and sent; the peer reads
// them all and closes, as the session waits for the peer's acknowledgement.
void BM_PlainTcpCopyFromFile(benchmark::State& state) {
    const std::string path = "/tmp/orvocoms-bench-copy-from-file";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string block(kPeerChunk, 'u');
        for (uint32_t n = 0; n < kFileSize; n += kPeerChunk) out << block;
    }
    std::vector<char> buffer(kPeerChunk);
    for (auto _ : state) {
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
        if (!ok || ::recv(fd, &end, 1, 0) != 0) state.SkipWithError("copy from file");
        ::close(file);
        ::close(fd);
        served.join();
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

}  // namespace

BENCHMARK(BM_Download)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_Upload)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_PlainTcpCopy)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_PlainTcpCopyToFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", bench::Best);
BENCHMARK(BM_PlainTcpCopyFromFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", bench::Best);

int main(int argc, char** argv) {
    return bench::RunWithRatios(
        argc, argv,
        {{"download / plain copy into a file", "BM_Download", "BM_PlainTcpCopyToFile"},
         {"upload / plain copy from a file", "BM_Upload", "BM_PlainTcpCopyFromFile"},
         {"download / plain copy in memory", "BM_Download", "BM_PlainTcpCopy"},
         {"upload / plain copy in memory", "BM_Upload", "BM_PlainTcpCopy"}});
}
