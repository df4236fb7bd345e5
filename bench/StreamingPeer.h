// A player-message peer for the benchmarks that does nothing but move bytes: it listens on port 6732
// of one loopback address and runs a script of raw sends and reads on each connection it accepts, so
// that a transfer through PlayerSession is measured against a server that costs next to nothing.
// serve() runs one connection on a thread of its own; the helpers are for the scripts.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PlayerSession.h"

namespace bench {

inline std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
// A message of `type` (revision 2) with its fields.
inline std::string msg(uint8_t type, const std::string& fields = {}) {
    return std::string{0, 2, 0, static_cast<char>(type)} + fields;
}

inline void sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("peer send");
        data += n;
        size -= static_cast<size_t>(n);
    }
}
inline void sendAll(int fd, const std::string& bytes) {
    sendAll(fd, bytes.data(), bytes.size());
}

inline void readAll(int fd, char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n <= 0) throw std::runtime_error("peer recv");
        data += n;
        size -= static_cast<size_t>(n);
    }
}
inline void skip(int fd, size_t size) {
    std::vector<char> sink(size);
    readAll(fd, sink.data(), size);
}

// The greeting a server sends on connecting.
inline const std::string& greeting() {
    static const std::string text(256, 'G');
    return text;
}

class StreamingPeer {
  public:
    // Listens on `address` (host order), port 6732; chunks of the streams are `chunkSize` bytes.
    StreamingPeer(uint32_t address, uint32_t chunkSize)
        : address_(address),
          listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
          data_(chunkSize, 'd'),
          chunk_(msg(14, be32(chunkSize)) + data_) {
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in where = socketAddress();
        if (::bind(listener_, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
            ::listen(listener_, 4) != 0) {
            throw std::runtime_error("peer listen");
        }
    }
    ~StreamingPeer() { ::close(listener_); }
    StreamingPeer(const StreamingPeer&) = delete;
    StreamingPeer& operator=(const StreamingPeer&) = delete;

    // Accepts one connection on a new thread and runs `script` on it; the caller joins the thread.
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
    // `total` bytes (a multiple of the chunk size) as FileData chunks, each sent whole.
    void streamChunks(int fd, uint32_t total) const {
        for (uint32_t sent = 0; sent < total; sent += static_cast<uint32_t>(data_.size()))
            sendAll(fd, chunk_);
    }
    // The same bytes without the messages around them.
    void streamRaw(int fd, uint32_t total) const {
        for (uint32_t sent = 0; sent < total; sent += static_cast<uint32_t>(data_.size())) sendAll(fd, data_);
    }

    orvo::ServerInfo server() const {
        orvo::ServerInfo info;
        info.address = address_;
        return info;
    }
    sockaddr_in socketAddress() const {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(orvo::kPlayerPort);
        where.sin_addr.s_addr = htonl(address_);
        return where;
    }

  private:
    uint32_t address_;
    int listener_;
    std::string data_;   // the bytes of one chunk
    std::string chunk_;  // a FileData message of those bytes
};

}  // namespace bench
