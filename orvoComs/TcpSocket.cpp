/*
 * Accepting retries calls interrupted by a signal, reports an empty queue on a non-blocking socket
 * as kNoSocket and throws SocketError for every other failure; acceptConnection listens and
 * accepts one connection on top of that.
 */
#include "TcpSocket.h"

#include <sys/socket.h>

#include <cerrno>

#include "SocketError.h"

namespace orvo {

TcpSocket::~TcpSocket() = default;

SocketHandle TcpSocket::accept() {
    return accept(nullptr, nullptr);
}

SocketHandle TcpSocket::accept(sockaddr* peer, int* length) {
    // size carries the caller's buffer length in and the peer address's real length out; with no
    // peer buffer, no length pointer is passed.
    socklen_t size = length ? static_cast<socklen_t>(*length) : 0;
    for (;;) {
        const int handle = ::accept4(getFd(), peer, peer ? &size : nullptr, SOCK_CLOEXEC);
        if (handle >= 0) {
            if (length) *length = static_cast<int>(size);
            return handle;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kNoSocket;
        throw SocketError(errno, "accept", __FILE__, __LINE__);
    }
}

void TcpSocket::listen(int backlog) {
    if (::listen(getFd(), backlog) != 0) throw SocketError(errno, "listen", __FILE__, __LINE__);
}

std::unique_ptr<TcpSocket> TcpSocket::acceptConnection() {
    listen(1);
    sockaddr_in peer{};
    int length = sizeof peer;
    const SocketHandle handle = accept(reinterpret_cast<sockaddr*>(&peer), &length);
    if (handle == kNoSocket) return nullptr;
    return std::make_unique<TcpSocket>(handle, peer);
}

}  // namespace orvo
