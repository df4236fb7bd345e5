/*
 * Builds the simulated server's sockets on Linux calls: an eventfd stop signal, a non-blocking
 * listener, and per-connection reads and writes that retry on EINTR and park in poll on the socket
 * and the stop signal together when the socket is not ready. Because every wait also polls the
 * stop signal's descriptor, one raise() wakes all threads blocked in accepts, reads, writes,
 * pauses and holds. A SimStream's reads first drain its read-ahead buffer, which readExact and
 * drainUntilClosed build on through readSome.
 */
#include "SimSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvosim {
namespace {

// Read-ahead of a connection: many small fields per call.
constexpr size_t kReadAhead = 64 * 1024;
// A read of at least this many bytes bypasses an empty read-ahead: it is received straight into the
// caller's buffer, never taking more than it asks for, with one copy less.
constexpr size_t kDirectRead = 16 * 1024;

}  // namespace

StopSignal::StopSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal() {
    if (fd_ >= 0) ::close(fd_);
}

// raised_ is set before the eventfd write, so a thread woken by the descriptor already sees
// raised() true; nothing ever reads the counter back, so the descriptor stays readable.
void StopSignal::raise() {
    raised_.store(true);
    uint64_t one = 1;
    ssize_t written = ::write(fd_, &one, sizeof one);
    (void)written;  // the counter only needs to be non-zero
}

void StopSignal::sleepFor(int ms) const {
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, ms);
}

bool SimStream::pause(int ms) const {
    // Only the peer's close ends it early: what the peer sends meanwhile waits in the buffers.
    pollfd p[2] = {{stop_.fd(), POLLIN, 0}, {fd_, POLLRDHUP, 0}};
    // A stop wakes poll with p[1].revents still zero, so it falls through to the raised() check
    // and also returns false.
    if (::poll(p, 2, ms) > 0 && p[1].revents != 0) return false;
    return !stop_.raised();
}

int listenOn(const std::string& address, uint16_t port, std::string* error) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
        *error = "not an IPv4 address: " + address;
        return -1;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    // SO_REUSEADDR lets a restarted server bind the port again while the last run's connections
    // linger in TIME_WAIT.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 8) != 0) {
        *error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

int acceptOn(int listenFd, const StopSignal& stop) {
    while (!stop.raised()) {
        pollfd p[2] = {{listenFd, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // The stop wins even when a connection is also waiting.
        if (p[1].revents) return -1;
        // The listener is non-blocking, so a connection that vanished between poll and accept4
        // gives EAGAIN or ECONNABORTED and the loop polls again rather than blocking.
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            // Every message goes out in one write, so nothing is gained by holding small ones back.
            int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return fd;
        }
        if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) continue;
        stop.sleepFor(10);  // out of descriptors, say: do not spin
    }
    return -1;
}

bool SimStream::wait(short events) {
    while (fd_ >= 0 && !stop_.raised()) {
        pollfd p[2] = {{fd_, events, 0}, {stop_.fd(), POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (p[1].revents) return false;
        // Any event counts, POLLHUP and POLLERR included; the following recv or sendmsg then
        // reports the end or the error.
        if (p[0].revents) return true;
    }
    return false;
}

ssize_t SimStream::receive(char* out, size_t n) {
    while (fd_ >= 0 && !stop_.raised()) {
        ssize_t got = ::recv(fd_, out, n, 0);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        if (!wait(POLLIN)) return -1;
    }
    return -1;
}

ssize_t SimStream::readSome(char* buffer, size_t n) {
    if (begin_ == end_) {
        // With 20000 wanted and nothing buffered, recv fills the caller's memory directly; with 4
        // wanted, up to 64 KiB are read ahead and 4 copied. A non-empty buffer only ever returns
        // what it holds, even for a large n.
        if (n >= kDirectRead) return receive(buffer, n);
        if (buffer_.empty()) buffer_.resize(kReadAhead);
        ssize_t got = receive(buffer_.data(), buffer_.size());
        if (got <= 0) return got;
        begin_ = 0;
        end_ = static_cast<size_t>(got);
    }
    const size_t take = std::min(n, end_ - begin_);
    std::memcpy(buffer, buffer_.data() + begin_, take);
    begin_ += take;
    return static_cast<ssize_t>(take);
}

bool SimStream::readExact(void* buffer, size_t n) {
    char* out = static_cast<char*>(buffer);
    while (n > 0) {
        ssize_t got = readSome(out, n);
        // End of stream (0) and error (-1) both fail; the bytes already read stay consumed.
        if (got <= 0) return false;
        out += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool SimStream::sendAll(const void* data, size_t n) {
    return sendAll(std::string(), static_cast<const char*>(data), n);
}

bool SimStream::sendAll(const std::string& head, const char* data, size_t n) {
    iovec parts[2] = {{const_cast<char*>(head.data()), head.size()}, {const_cast<char*>(data), n}};
    iovec* next = parts[0].iov_len > 0 ? parts : parts + 1;
    // With an empty head and n = 0, next equals end and nothing is sent.
    iovec* end = n > 0 ? parts + 2 : parts + 1;
    while (next != end) {
        if (fd_ < 0 || stop_.raised()) return false;
        msghdr message{};
        message.msg_iov = next;
        message.msg_iovlen = static_cast<size_t>(end - next);
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE
        // in the process.
        ssize_t sent = ::sendmsg(fd_, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
            if (!wait(POLLOUT)) return false;
            continue;
        }
        // Invariant: the parts before next went out whole.
        size_t done = static_cast<size_t>(sent);
        while (next != end && done >= next->iov_len) done -= next->iov_len, ++next;
        if (next != end) {
            next->iov_base = static_cast<char*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
    return true;
}

bool SimStream::peerSpoke() {
    if (begin_ != end_) return true;
    pollfd p{fd_, POLLIN, 0};
    // End of stream also reads as POLLIN, a closed stream reports true, and a failing poll (-1)
    // counts as spoken too.
    return fd_ < 0 || ::poll(&p, 1, 0) != 0;
}

void SimStream::drainUntilClosed() {
    char scratch[4096];
    while (readSome(scratch, sizeof scratch) > 0) {
    }
}

void SimStream::holdUntilStopped() const {
    while (!stop_.raised()) stop_.sleepFor(1000);
}

void SimStream::close() {
    if (fd_ < 0) return;
    ::close(fd_);
    // Marking -1 keeps the destructor and repeated calls from closing a descriptor number the
    // system may have handed out again.
    fd_ = -1;
}

}  // namespace orvosim
