// One IPv4 socket (stream or datagram) with blocking calls and an optional time-out. Every failure is
// thrown as a SocketError; a call that would block counts as nothing transferred. writeAll and
// read(waitAll) move an exact number of bytes or throw when the whole transfer takes timeoutMs.
// Every transfer is tried first and waits only when nothing could move. While an abort check is set,
// the waits ask it at least every kAbortPollMs of wall time, whether or not the socket was ready
// meanwhile, and end with a SocketError (kAbortedError) when it says so.
// The socket owns its handle and closes it on destruction. Not synchronised: one thread at a time.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "SocketBase.h"

namespace orvo {

// Socket types of the constructors.
constexpr int kStreamSocket = 1;
constexpr int kDatagramSocket = 2;

// Longest a wait goes without asking the abort check.
constexpr int kAbortPollMs = 200;

class Socket : public SocketBase {
  public:
    explicit Socket(int type);
    Socket(int type, const char* host, uint16_t port);
    // Wraps an accepted handle (owned from now on) and marks the socket connected.
    Socket(int type, SocketHandle handle);
    // Wraps a connected stream handle (owned from now on) whose peer address is known.
    Socket(SocketHandle handle, const sockaddr_in& address);
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() override;

    uint16_t getPort() override;
    uint32_t getAddress() override;
    void associate(uint32_t address, uint16_t port) override;
    void associate(const char* host, uint16_t port) override;
    void connect() override;
    void connect(const char* host, uint16_t port) override;
    void bind() override;
    void bind(uint32_t address, uint16_t port) override;
    void bind(uint16_t port) override;
    SocketHandle accept() override;
    void listen(int backlog) override;
    int close() override;
    int ioctl(long command, uint32_t* argument) override;
    int getsockopt(int name, char* value, int* length, int level) override;
    int setsockopt(int name, const char* value, int length, int level) override;
    int send(const char* data, int length, int flags) override;
    int recv(char* data, int length, int flags) override;
    int recvFrom(char* data, int length, int flags) override;
    int writeAll(const char* data, int length) override;
    int read(char* data, int length, bool waitAll) override;
    bool setUntimed() override;
    bool setTimed() override;
    void setDebug(bool on) override;
    // False: file transfers on this socket end with an acknowledgement.
    virtual bool noAck();
    virtual SocketHandle accept(sockaddr* peer, int* length);
    virtual SocketHandle getFd();

    // A connected socket receives plainly; otherwise a datagram receive that reports the sender.
    int recvFrom(char* data, int length, sockaddr* from, int* fromLength, int flags);
    // A connected socket sends plainly; otherwise a datagram to `to`, or to the associated address.
    int sendTo(const char* data, int length, const sockaddr_in* to, int flags);

    // The wait limit in milliseconds; -1 when untimed.
    int timeoutMs() const { return timeoutMs_; }
    void setTimeoutMs(int timeoutMs) { timeoutMs_ = timeoutMs; }

    // Sends what fits now, up to length bytes, without waiting: the count sent, 0 when none fit.
    int trySend(const char* data, int length);
    // Receives what has arrived, up to length bytes, without waiting: the count, 0 when nothing has.
    // Throws like read(waitAll) when the peer has closed.
    int tryRead(char* data, int length);
    // The deadline of a read that starts now: timeoutMs from now.
    std::chrono::steady_clock::time_point readDeadline() const;
    // Receives at least one and at most length bytes, waiting until deadline (so that the reads of one
    // message share one limit, as read(waitAll) bounds a whole read): throws like read(waitAll).
    int readSome(char* data, int length, std::chrono::steady_clock::time_point deadline);
    // Puts bytes read past a message back in front of the stream: the next reads take them first.
    void unread(const char* data, int length);
    bool hasUnread() const { return !unread_.empty(); }
    // Holds small writes back until set false again (TCP_CORK; no effect where unsupported). Asks
    // the system only when that changes what was last set.
    void setCork(bool on);
    // Waits up to timeoutMs for events (kPollReadable, kPollWritable), asking the abort check as every
    // wait does: 1 when ready, 0 when the time ran out, -1 when the check said abort.
    int waitReady(short events, int timeoutMs);
    // Asked by every wait while set; an empty function clears it.
    void setAbortCheck(std::function<bool()> check) { abortCheck_ = std::move(check); }
    const std::function<bool()>& abortCheck() const { return abortCheck_; }

  protected:
    bool connected_ = false;   // set by connect and by wrapping an accepted handle
    bool associated_ = false;  // set by associate
    bool bound_ = false;       // set by bind

  private:
    void open(int type);
    void setNonBlocking();
    void connectTimed();
    void checkRange(const char* data, int length) const;
    int waitFor(short events, int timeoutMs);
    int waitBefore(short events, std::chrono::steady_clock::time_point deadline);
    bool askAbort(bool due);
    void waitUntil(short events, std::chrono::steady_clock::time_point deadline, const char* timeoutText);
    void trace(const char* what) const;

    int type_;               // kStreamSocket or kDatagramSocket
    int timeoutMs_;          // wait limit; -1 untimed
    sockaddr_in address_{};  // associated address, network order
    SocketHandle handle_ = kNoSocket;
    bool corked_ = false;   // what setCork last set
    int statusFlags_ = -1;  // the handle's file status flags as this object set them; -1: not known
    int takeUnread(char* data, int length);

    pollfd pollEntry_{kNoSocket, 0, 0};              // the entry of the current wait
    bool debug_ = false;                             // trace lines on standard output
    std::string unread_;                             // bytes put back, read before the handle's
    std::function<bool()> abortCheck_;               // empty: waits are not abortable
    std::chrono::steady_clock::time_point askedAt_;  // when a wait last asked abortCheck_
};

}  // namespace orvo
