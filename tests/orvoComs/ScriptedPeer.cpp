/*
 * This is a test server that listens on one IPv4 address at port 6732 from construction on, and
 * queues each scripted action as a closure in steps_. start() runs those closures on its own
 * thread. run() accepts a single connection, then executes the steps in order and stops at the
 * first recorded error, so later steps never act on a broken stream. Every wait goes through
 * waitFor with kStepTimeoutMs, so a silent client becomes an error string instead of a hang.
 */
#include "ScriptedPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {

// Retries poll after a signal interrupts it, restarting the full wait. A timeout (rc 0) and a real
// failure both give false.
bool waitFor(int fd, short events, int ms) {
    ::pollfd entry{fd, events, 0};
    int rc;
    do {
        rc = ::poll(&entry, 1, ms);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

}  // namespace

ScriptedPeer::ScriptedPeer(const std::string& address) {
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) throw std::runtime_error("bad address " + address);
    address_ = ntohl(parsed.s_addr);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(6732);
    where.sin_addr = parsed;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(listener_, 4) != 0) {
        // errno is copied before close, which could overwrite it.
        const std::string why = std::strerror(errno);
        ::close(listener_);
        throw std::runtime_error("cannot listen on " + address + ": " + why);
    }
}

ScriptedPeer::~ScriptedPeer() {
    // Joining first keeps the worker from using connection_ while it is being closed.
    if (thread_.joinable()) thread_.join();
    if (connection_ >= 0) ::close(connection_);
    ::close(listener_);
}

// Loops because recv may return fewer bytes than asked. Each piece gets its own timeout, so a
// trickling client can take longer than kStepTimeoutMs overall. A return of 0 (client closed) or
// an error gives false.
bool ScriptedPeer::readExact(char* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        if (!waitFor(connection_, POLLIN, kStepTimeoutMs)) return false;
        const ssize_t got = ::recv(connection_, data + done, count - done, 0);
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

ScriptedPeer& ScriptedPeer::send(const wire::Bytes& bytes) {
    // bytes is captured by value, so the caller's buffer need not outlive start().
    steps_.push_back([this, bytes] {
        size_t done = 0;
        while (done < bytes.size()) {
            if (!waitFor(connection_, POLLOUT, kStepTimeoutMs)) return errors_.push_back("send stalled");
            // MSG_NOSIGNAL turns a write to a closed client into a failed send instead of a
            // SIGPIPE that would end the test process.
            const ssize_t sent = ::send(connection_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0) return errors_.push_back("send failed");
            done += static_cast<size_t>(sent);
        }
    });
    return *this;
}

ScriptedPeer& ScriptedPeer::expect(const wire::Bytes& message) {
    steps_.push_back([this, message] {
        wire::Bytes got(message.size(), '\0');
        if (!readExact(got.data(), got.size())) return errors_.push_back("message not received");
        if (got.substr(1) != message.substr(1)) {
            errors_.push_back("message differs, type " + std::to_string(static_cast<uint8_t>(got[3])));
        }
    });
    return *this;
}

ScriptedPeer& ScriptedPeer::collectUpload(size_t total, wire::Bytes* data, std::vector<uint32_t>* lengths) {
    steps_.push_back([this, total, data, lengths] {
        size_t done = 0;
        while (done < total) {
            char head[8];
            if (!readExact(head, sizeof head)) return errors_.push_back("chunk not received");
            // Reads an 8-byte header: byte 3 is the type, bytes 4 to 7 a big-endian length, so 00
            // 00 01 00 gives 256. The loop ends once done reaches total, so an overshooting last
            // chunk is still accepted.
            if (head[3] != 14) return errors_.push_back("not a chunk: type " + std::to_string(head[3]));
            uint32_t length = 0;
            for (int i = 4; i < 8; ++i) length = (length << 8) | static_cast<uint8_t>(head[i]);
            if (lengths) lengths->push_back(length);
            wire::Bytes piece(length, '\0');
            if (!readExact(piece.data(), length)) return errors_.push_back("chunk data not received");
            *data += piece;
            done += length;
        }
    });
    return *this;
}

ScriptedPeer& ScriptedPeer::read(size_t count, wire::Bytes* out) {
    steps_.push_back([this, count, out] {
        out->assign(count, '\0');
        if (!readExact(out->data(), count)) errors_.push_back("bytes not received");
    });
    return *this;
}

ScriptedPeer& ScriptedPeer::pause(int ms) {
    steps_.push_back([ms] { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
    return *this;
}

ScriptedPeer& ScriptedPeer::closeConnection() {
    steps_.push_back([this] {
        ::close(connection_);
        connection_ = -1;
    });
    return *this;
}

ScriptedPeer& ScriptedPeer::expectClosed() {
    steps_.push_back([this] {
        char sink[4096];
        for (;;) {
            if (!waitFor(connection_, POLLIN, kStepTimeoutMs))
                return errors_.push_back("client did not close");
            // A return of 0 (orderly close) or an error ends the step without error. Any other
            // data is dropped and the wait repeats.
            if (::recv(connection_, sink, sizeof sink, 0) <= 0) return;
        }
    });
    return *this;
}

void ScriptedPeer::start() {
    thread_ = std::thread([this] { run(); });
}

void ScriptedPeer::run() {
    if (!waitFor(listener_, POLLIN, kStepTimeoutMs)) return errors_.push_back("no connection");
    connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection_ < 0) return errors_.push_back("accept failed");
    for (auto& step : steps_) {
        if (connection_ < 0 && !errors_.empty()) return;
        step();
        if (!errors_.empty()) return;
    }
}

std::vector<std::string> ScriptedPeer::finish() {
    // errors_ is written by the worker, so reading it before this join would race.
    if (thread_.joinable()) thread_.join();
    return errors_;
}
