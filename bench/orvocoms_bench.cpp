// Track-file download and upload of 64 MiB over loopback through PlayerSession, against a peer that
// only streams the bytes, next to a plain loopback TCP copy of the same bytes.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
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
#include "TransferController.h"

namespace {

constexpr uint32_t kFileSize = 64u << 20;
constexpr uint32_t kPeerChunk = 1u << 20;
constexpr uint32_t kPeerAddress = 0x7F0001C8u;  // 127.0.1.200

std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
std::string msg(uint8_t type, const std::string& fields = {}) {
    return std::string{0, 2, 0, static_cast<char>(type)} + fields;
}

void sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("peer send");
        data += n;
        size -= static_cast<size_t>(n);
    }
}
void sendAll(int fd, const std::string& bytes) {
    sendAll(fd, bytes.data(), bytes.size());
}

void readAll(int fd, char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n <= 0) throw std::runtime_error("peer recv");
        data += n;
        size -= static_cast<size_t>(n);
    }
}
void skip(int fd, size_t size) {
    std::vector<char> sink(size);
    readAll(fd, sink.data(), size);
}

// One listening socket; serve() accepts one connection on a thread and runs `script` on it.
class StreamingPeer {
  public:
    StreamingPeer() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), data_(kPeerChunk, 'd') {
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(orvo::kPlayerPort);
        where.sin_addr.s_addr = htonl(kPeerAddress);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
            ::listen(listener_, 4) != 0) {
            throw std::runtime_error("peer listen");
        }
    }
    ~StreamingPeer() { ::close(listener_); }

    std::thread serve(std::function<void(int)> script) {
        return std::thread([this, script] {
            const int fd = ::accept(listener_, nullptr, nullptr);
            try {
                script(fd);
            } catch (const std::exception&) {
            }
            ::close(fd);
        });
    }
    void streamChunks(int fd) {
        for (uint32_t sent = 0; sent < kFileSize; sent += kPeerChunk)
            sendAll(fd, msg(14, be32(kPeerChunk)) + data_);
    }
    void streamRaw(int fd) {
        for (uint32_t sent = 0; sent < kFileSize; sent += kPeerChunk) sendAll(fd, data_);
    }

  private:
    int listener_;
    std::string data_;
};

StreamingPeer& peer() {
    static StreamingPeer instance;
    return instance;
}

orvo::ServerInfo server() {
    orvo::ServerInfo info;
    info.address = kPeerAddress;
    return info;
}

const std::string kGreeting(256, 'G');

void BM_Download(benchmark::State& state) {
    const std::string path = "/tmp/orvocoms-bench-download";
    orvo::TransferController controller(64, 30000);
    for (auto _ : state) {
        std::thread served = peer().serve([](int fd) {
            sendAll(fd, kGreeting);
            skip(fd, 4);  // FreeSpaceRequest
            sendAll(fd, msg(20, be32(1000)));
            skip(fd, 8);  // TrackFileRequest
            sendAll(fd, msg(39, be32(kFileSize)));
            peer().streamChunks(fd);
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
            sendAll(fd, kGreeting);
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

void BM_PlainTcpCopy(benchmark::State& state) {
    std::vector<char> buffer(kPeerChunk);
    for (auto _ : state) {
        std::thread served = peer().serve([](int fd) { peer().streamRaw(fd); });
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(orvo::kPlayerPort);
        where.sin_addr.s_addr = htonl(kPeerAddress);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
            state.SkipWithError("connect");
        for (uint32_t got = 0; got < kFileSize;) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            got += static_cast<uint32_t>(n);
        }
        ::close(fd);
        served.join();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

}  // namespace

BENCHMARK(BM_Download)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Upload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainTcpCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
