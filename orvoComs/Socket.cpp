/*
 * Implements Socket on POSIX IPv4 sockets, stream or datagram, turning most failures into a thrown
 * SocketError through fail. Waiting transfers are built from non-blocking tries (MSG_DONTWAIT)
 * plus poll waits against one deadline computed per transfer, so the whole of a writeAll or
 * read(waitAll) shares a single timeoutMs_ limit. Every such wait goes through waitBefore, which
 * cuts long waits into kAbortPollMs slices while an abort check is set. Bytes given back with
 * unread are kept in unread_ and served by takeUnread before the handle is read. statusFlags_
 * caches the flags this object set, which saves an F_GETFL call; close resets it to unknown.
 */
#include "Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <iostream>

#include "ComsSettings.h"
#include "SocketError.h"

namespace orvo {

namespace {

using Clock = std::chrono::steady_clock;

// Never returns, which lets accept and listen end without a return statement.
[[noreturn]] void fail(int error, const char* text) {
    throw SocketError(error, text, __FILE__, __LINE__);
}

// Both values are checked because the platform may define them as different numbers; either one
// means the call would have blocked.
bool wouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

// Formats the address for trace lines as dotted text, a colon and the port, converting the port
// from network order.
std::string addressText(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// Resolves a host name or dotted text to its first IPv4 address, network order.
in_addr_t lookUp(const char* host) {
    // Numeric text is parsed first, so it needs no resolver call. Only the first IPv4 result of
    // getaddrinfo is used.
    in_addr parsed{};
    if (inet_pton(AF_INET, host, &parsed) == 1) return parsed.s_addr;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host, nullptr, &hints, &found);
    // Only EAI_SYSTEM leaves a meaningful errno; any other resolver failure, or no result, is
    // reported as ENXIO.
    if (rc != 0 || found == nullptr) fail(rc == EAI_SYSTEM ? errno : ENXIO, "gethostbyname: ");
    const in_addr_t address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return address;
}

}  // namespace

// The handle is opened at once, and the time-out is taken from the settings when the socket is
// constructed.
Socket::Socket(int type) : type_(type), timeoutMs_(comsSettings().socketTimeoutMs) {
    address_.sin_family = AF_INET;
    open(type);
}

// Opens the socket, then resolves and stores the address; it does not connect.
Socket::Socket(int type, const char* host, uint16_t port) : Socket(type) {
    associate(host, port);
}

// statusFlags_ stays -1 because the wrapped handle's flags are unknown, so the first connect or
// setNonBlocking reads them with F_GETFL.
Socket::Socket(int type, SocketHandle handle)
    : connected_(true), type_(type), timeoutMs_(comsSettings().socketTimeoutMs), handle_(handle) {
    address_.sin_family = AF_INET;
}

Socket::Socket(SocketHandle handle, const sockaddr_in& address)
    : connected_(true),
      type_(kStreamSocket),
      timeoutMs_(comsSettings().socketTimeoutMs),
      address_(address),
      handle_(handle) {}

// close sets handle_ to kNoSocket, so a socket closed explicitly is not closed a second time here.
Socket::~Socket() {
    if (handle_ != kNoSocket) ::close(handle_);
}

// SOCK_CLOEXEC keeps the handle from passing across exec. O_RDWR is recorded because a new socket
// has no O_NONBLOCK; on failure handle_ is reset before the throw, so the destructor closes
// nothing.
void Socket::open(int type) {
    const int kind = type == kDatagramSocket ? SOCK_DGRAM : SOCK_STREAM;
    handle_ = ::socket(AF_INET, kind | SOCK_CLOEXEC, 0);
    corked_ = false;
    statusFlags_ = O_RDWR;  // a new socket's
    if (handle_ < 0) {
        handle_ = kNoSocket;
        fail(errno, "socket");
    }
}

uint16_t Socket::getPort() {
    return ntohs(address_.sin_port);
}

uint32_t Socket::getAddress() {
    return ntohl(address_.sin_addr.s_addr);
}

// Stores the address in network order; the handle is not touched until connect or bind.
void Socket::associate(uint32_t address, uint16_t port) {
    address_.sin_family = AF_INET;
    address_.sin_addr.s_addr = htonl(address);
    address_.sin_port = htons(port);
    associated_ = true;
    trace("associate: hostAddr = ");
}

void Socket::associate(const char* host, uint16_t port) {
    // A null host means any address. lookUp returns network order, which is turned back to host
    // order because the other overload converts it again.
    const in_addr_t address = host == nullptr ? htonl(INADDR_ANY) : lookUp(host);
    associate(ntohl(address), port);
}

void Socket::connect() {
    trace("connect: hostAddr = ");
    connectTimed();
    // Set only after connectTimed returns, so a connect that throws leaves the socket unconnected.
    connected_ = true;
}

// Connects within the time-out: a non-blocking connect, then a wait for its outcome.
void Socket::connectTimed() {
    // When the flags cannot be read (-1), the mode is left unchanged and connect runs however the
    // handle is set.
    const int flags = statusFlags_ >= 0 ? statusFlags_ : fcntl(handle_, F_GETFL);
    // Made non-blocking only for the connect call, so the connect cannot block past the time-out.
    if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(handle_, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(handle_, reinterpret_cast<const sockaddr*>(&address_), sizeof address_);
    // errno is saved before the fcntl that follows, since that call may overwrite it.
    const int error = rc == 0 ? 0 : errno;
    if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(handle_, F_SETFL, flags);
    if (rc == 0) return;
    // EINTR is handled like EINPROGRESS: the connect goes on in the background and its outcome is
    // waited for.
    if (error != EINPROGRESS && error != EINTR) fail(error, "connect");
    // A handle that was already non-blocking, on an untimed socket, returns with the connect still
    // pending.
    if (timeoutMs_ < 0 && (flags & O_NONBLOCK)) return;  // untimed non-blocking: left pending
    rc = waitReady(kPollWritable, timeoutMs_ < 0 ? INT_MAX : timeoutMs_);  // untimed: no limit
    if (rc < 0) fail(kAbortedError, "connect aborted");
    if (rc == 0) fail(kTimedOutError, "connect");
    int pending = 0;
    socklen_t length = sizeof pending;
    // SO_ERROR holds the outcome of the pending connect; a nonzero value is that connect's error
    // code.
    if (::getsockopt(handle_, SOL_SOCKET, SO_ERROR, &pending, &length) != 0) fail(errno, "connect");
    if (pending != 0) fail(pending, "connect");
}

void Socket::connect(const char* host, uint16_t port) {
    associate(host, port);
    connect();
}

void Socket::bind() {
    if (::bind(handle_, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0) {
        fail(errno, "bind");
    }
    bound_ = true;
    trace("bind: bound to = ");
}

void Socket::bind(uint32_t address, uint16_t port) {
    associate(address, port);
    bind();
}

void Socket::bind(uint16_t port) {
    bind(INADDR_ANY, port);
}

// accept and listen are not supported: they always throw kUnsupportedError.
SocketHandle Socket::accept() {
    fail(kUnsupportedError, "accept");
}

SocketHandle Socket::accept(sockaddr*, int*) {
    fail(kUnsupportedError, "accept");
}

void Socket::listen(int) {
    fail(kUnsupportedError, "listen");
}

// Returns 0 when already closed. statusFlags_ goes back to unknown because it described the handle
// just closed.
int Socket::close() {
    if (handle_ == kNoSocket) return 0;
    const int rc = ::close(handle_);
    handle_ = kNoSocket;
    statusFlags_ = -1;
    return rc;
}

int Socket::ioctl(long command, uint32_t* argument) {
    return ::ioctl(handle_, static_cast<unsigned long>(command), argument);
}

int Socket::getsockopt(int name, char* value, int* length, int level) {
    // When length is null, a size of 0 is passed and nothing is written back.
    socklen_t size = length ? static_cast<socklen_t>(*length) : 0;
    if (::getsockopt(handle_, level, name, value, &size) != 0) fail(errno, "getsockopt");
    if (length) *length = static_cast<int>(size);
    return 0;
}

int Socket::setsockopt(int name, const char* value, int length, int level) {
    if (::setsockopt(handle_, level, name, value, static_cast<socklen_t>(length)) != 0) {
        fail(errno, "setsockopt");
    }
    return 0;
}

void Socket::checkRange(const char* data, int length) const {
    // Rejects a null buffer or a length of 0 or less before any system call; trySend and tryRead
    // return 0 for such lengths instead.
    if (data == nullptr || length <= 0) fail(kBadArgumentError, "range");
}

int Socket::send(const char* data, int length, int flags) {
    checkRange(data, length);
    for (;;) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE, thrown as a SocketError,
        // instead of raising SIGPIPE.
        const ssize_t sent = ::send(handle_, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
        if (sent >= 0) return static_cast<int>(sent);
        if (errno == EINTR) continue;
        if (wouldBlock(errno)) return 0;
        fail(errno, "send");
    }
}

int Socket::recv(char* data, int length, int flags) {
    checkRange(data, length);
    for (;;) {
        const ssize_t got = ::recv(handle_, data, static_cast<size_t>(length), flags);
        // A return of 0 (a stream peer that has closed) is passed back as 0 here, unlike tryRead,
        // which throws.
        if (got >= 0) {
            if (debug_) std::cout << "recv: " << got << " bytes" << std::endl;
            return static_cast<int>(got);
        }
        if (errno == EINTR) continue;
        if (wouldBlock(errno)) return 0;
        fail(errno, "recv");
    }
}

int Socket::recvFrom(char* data, int length, int flags) {
    return recvFrom(data, length, nullptr, nullptr, flags);
}

int Socket::recvFrom(char* data, int length, sockaddr* from, int* fromLength, int flags) {
    // A connected socket ignores from and fromLength, which are left untouched.
    if (connected_) return recv(data, length, flags);
    checkRange(data, length);
    socklen_t size = fromLength ? static_cast<socklen_t>(*fromLength) : 0;
    for (;;) {
        const ssize_t got =
            ::recvfrom(handle_, data, static_cast<size_t>(length), flags, from, from ? &size : nullptr);
        if (got >= 0) {
            if (fromLength) *fromLength = static_cast<int>(size);
            if (debug_) std::cout << "recvFrom: " << got << " bytes" << std::endl;
            return static_cast<int>(got);
        }
        if (errno == EINTR) continue;
        if (wouldBlock(errno)) return 0;
        fail(errno, "recvfrom");
    }
}

int Socket::sendTo(const char* data, int length, const sockaddr_in* to, int flags) {
    if (connected_) return send(data, length, flags);
    checkRange(data, length);
    const sockaddr_in* target = to ? to : &address_;
    for (;;) {
        const ssize_t sent = ::sendto(handle_, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(target), sizeof *target);
        if (sent >= 0) return static_cast<int>(sent);
        if (errno == EINTR) continue;
        if (wouldBlock(errno)) return 0;
        fail(errno, "send");
    }
}

int Socket::waitFor(short events, int timeoutMs) {
    pollEntry_ = {handle_, events, 0};
    // A one-entry poll on this handle; the entry is rebuilt for each wait, clearing its revents.
    return orvo::poll(&pollEntry_, 1, timeoutMs);
}

// Whether the abort check (when set) says abort; with due, only asked once kAbortPollMs have passed
// since it last was.
bool Socket::askAbort(bool due) {
    if (!abortCheck_) return false;
    const auto now = Clock::now();
    // With due set, a check that was asked 150 ms ago is skipped, returning false; one asked 250
    // ms ago is asked again.
    if (due && now - askedAt_ < std::chrono::milliseconds(kAbortPollMs)) return false;
    askedAt_ = now;
    return abortCheck_();
}

// Waits for `events` until the deadline, asking the abort check (when set) at least every
// kAbortPollMs of wall time, whatever poll returns (a peer that keeps the socket ready, a byte at a
// time, is asked too): 1 when ready, 0 when the deadline passed, -1 when the check said abort. The
// time left is rounded up to whole milliseconds, and a deadline that has passed still gets a wait of
// 0 ms: a socket that is ready is never timed out, however short the time-out.
int Socket::waitBefore(short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Rounding up turns 0.3 ms left into a 1 ms wait instead of a busy 0 ms one. For example,
        // 1000.4 ms left becomes 1001, cut to a 200 ms slice while a check is set.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        int wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        const bool sliced = abortCheck_ && wait > kAbortPollMs;
        if (sliced) wait = kAbortPollMs;
        const int rc = waitFor(events, wait);
        // A poll error of EAGAIN is treated as nothing ready, and the loop goes on.
        if (rc < 0 && !wouldBlock(errno)) fail(errno, "poll");
        // A ready socket asks the check only when it is due, so a peer that keeps the socket ready
        // can neither skip the check nor trigger it on every call.
        if (rc > 0) return askAbort(true) ? -1 : 1;
        // A wait that ended unready asks at once, since it has already waited a slice.
        if (askAbort(false)) return -1;
        // An unsliced wait was the last one; a sliced wait loops and works out the time left
        // again.
        if (!sliced) return 0;
    }
}

int Socket::waitReady(short events, int timeoutMs) {
    return waitBefore(events, Clock::now() + std::chrono::milliseconds(timeoutMs));
}

// As waitBefore; throws `timeoutText` when nothing became ready by the deadline.
void Socket::waitUntil(short events, std::chrono::steady_clock::time_point deadline,
                       const char* timeoutText) {
    const int rc = waitBefore(events, deadline);
    if (rc < 0) fail(kAbortedError, "Transfer aborted");
    if (rc == 0) fail(kTimedOutError, timeoutText);
}

int Socket::trySend(const char* data, int length) {
    return length > 0 ? send(data, length, MSG_DONTWAIT) : 0;
}

int Socket::writeAll(const char* data, int length) {
    // Untimed: one non-blocking attempt, which may send fewer than length bytes.
    if (timeoutMs_ < 0) return trySend(data, length);
    // The whole write shares one limit, as a read does: a peer that takes the bytes too slowly is
    // timed out as one that takes none.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
    int done = trySend(data, length);
    while (done < length) {
        waitUntil(kPollWritable, deadline, "Write timed out");
        // This may send 0 again if the socket filled up meanwhile; the loop then waits once more,
        // against the same deadline.
        done += send(data + done, length - done, MSG_DONTWAIT);
    }
    return done;
}

int Socket::takeUnread(char* data, int length) {
    // For example, with 10 bytes put back and a length of 4, 4 are copied and the other 6 stay at
    // the front.
    const size_t take = std::min(unread_.size(), static_cast<size_t>(length));
    std::memcpy(data, unread_.data(), take);
    unread_.erase(0, take);
    return static_cast<int>(take);
}

void Socket::unread(const char* data, int length) {
    // Inserted at the front, so the bytes put back last are read first.
    if (length > 0) unread_.insert(0, data, static_cast<size_t>(length));
}

int Socket::tryRead(char* data, int length) {
    if (length <= 0) return 0;
    // Put-back bytes are returned alone, even when there are fewer than length; the handle is not
    // read in the same call.
    if (!unread_.empty()) return takeUnread(data, length);
    for (;;) {
        const ssize_t got = ::recv(handle_, data, static_cast<size_t>(length), MSG_DONTWAIT);
        if (got > 0) return static_cast<int>(got);
        // 0 from a stream means the peer closed in order, which is thrown; on a datagram socket 0
        // is an empty datagram and is returned.
        if (got == 0 && type_ == kStreamSocket) fail(kConnectionClosedError, "Connection closed");
        if (got == 0) return 0;
        if (errno == EINTR) continue;
        if (wouldBlock(errno)) return 0;
        fail(errno, "recv");
    }
}

std::chrono::steady_clock::time_point Socket::readDeadline() const {
    // Untimed: the deadline is now, so a wait against it makes only one 0 ms check.
    return Clock::now() + std::chrono::milliseconds(timeoutMs_ < 0 ? 0 : timeoutMs_);
}

int Socket::readSome(char* data, int length, std::chrono::steady_clock::time_point deadline) {
    if (length <= 0) return 0;
    const int got = tryRead(data, length);
    if (got > 0) return got;
    // Only reached when tryRead found nothing: an untimed socket does not wait, so it throws at
    // once.
    if (timeoutMs_ < 0) fail(kTimedOutError, "Read timed out");
    for (;;) {
        waitUntil(kPollReadable, deadline, "Read timed out");
        const int more = tryRead(data, length);
        if (more > 0) return more;
    }
}

int Socket::read(char* data, int length, bool waitAll) {
    if (!waitAll) {
        // The non-waiting path uses a plain recv that blocks or not according to the handle's
        // mode; a peer close returns 0 here without a throw.
        if (!unread_.empty() && length > 0) return takeUnread(data, length);
        for (;;) {
            const ssize_t got = ::recv(handle_, data, length > 0 ? static_cast<size_t>(length) : 0, 0);
            if (got >= 0) return static_cast<int>(got);
            if (errno == EINTR) continue;
            if (wouldBlock(errno)) return 0;
            fail(errno, "recv");
        }
    }
    if (length <= 0) return 0;
    int done = unread_.empty() ? 0 : takeUnread(data, length);
    // Put-back bytes that cover the whole request are returned without touching the handle.
    if (done == length) return done;
    if (timeoutMs_ < 0) fail(kTimedOutError, "Read timed out");
    // One deadline for the whole read: with timeoutMs_ at 5000, ten partial reads share those 5 s.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
    // Tried before each wait: bytes that have arrived are taken without one.
    while (done < length) {
        const int got = tryRead(data + done, length - done);
        if (got > 0) {
            done += got;
        } else {
            waitUntil(kPollReadable, deadline, "Read timed out");
        }
    }
    return done;
}

void Socket::setCork(bool on) {
    // The system is asked only on a change; corked_ records the request even when setsockopt
    // fails.
    if (on == corked_) return;
    corked_ = on;
    const int value = on ? 1 : 0;
    ::setsockopt(handle_, IPPROTO_TCP, TCP_CORK, &value, sizeof value);  // fails harmlessly off TCP
}

void Socket::setNonBlocking() {
    const int flags = statusFlags_ >= 0 ? statusFlags_ : fcntl(handle_, F_GETFL);
    // statusFlags_ changes only when F_SETFL succeeds; a failure leaves the mode and the cache as
    // they were, without a throw.
    if (flags >= 0 && fcntl(handle_, F_SETFL, flags | O_NONBLOCK) == 0) statusFlags_ = flags | O_NONBLOCK;
}

bool Socket::setUntimed() {
    // Makes the handle non-blocking and sets the time-out to -1; returns true even when
    // setNonBlocking could not change the mode.
    setNonBlocking();
    timeoutMs_ = -1;
    return true;
}

bool Socket::setTimed() {
    setNonBlocking();
    // Reads the time-out from the settings again, so a changed setting applies from this call on.
    timeoutMs_ = comsSettings().socketTimeoutMs;
    return true;
}

void Socket::setDebug(bool on) {
    debug_ = on;
    // The on or off line is printed on every call, whatever the earlier setting.
    std::cout << "Socket debug " << (on ? "on" : "off") << std::endl;
}

bool Socket::noAck() {
    return false;
}

SocketHandle Socket::getFd() {
    return handle_;
}

void Socket::trace(const char* what) const {
    if (debug_) std::cout << what << addressText(address_) << std::endl;
}

}  // namespace orvo
