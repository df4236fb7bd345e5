// Sockets of the simulated server: a stop signal that wakes every wait, a listening socket, and one
// accepted connection whose reads and writes give up as soon as the server stops or the peer goes.
// A StopSignal may be raised from any thread; a SimStream is used by the one thread serving it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "PmWire.h"

namespace orvosim {

// An eventfd that stays readable once raised, so every poll that includes it returns.
class StopSignal {
  public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void raise();
    bool raised() const { return raised_.load(); }
    int fd() const { return fd_; }
    // Sleeps up to ms milliseconds or until raised.
    void sleepFor(int ms) const;

  private:
    int fd_;                           // the eventfd
    std::atomic<bool> raised_{false};  // set once by raise()
};

// Opens a listening TCP socket on address:port (SO_REUSEADDR, non-blocking). -1 with *error set
// on failure.
int listenOn(const std::string& address, uint16_t port, std::string* error);

// Waits for a connection on listenFd; the accepted descriptor (non-blocking), or -1 when the stop
// signal was raised or accepting failed.
int acceptOn(int listenFd, const StopSignal& stop);

// One accepted connection; owns its descriptor. Reads go through a buffer, so the small fields of
// a message cost no call of their own, while a large read finding it empty receives straight into
// the caller's memory; every read and write is tried before it waits.
class SimStream : public ByteSource {
  public:
    // REQUIRES: fd is a connected, non-blocking socket. *stop must outlive the stream.
    SimStream(int fd, const StopSignal& stop) : fd_(fd), stop_(stop) {}
    ~SimStream() override { close(); }
    SimStream(const SimStream&) = delete;
    SimStream& operator=(const SimStream&) = delete;

    // Up to n bytes: the count read, 0 at the end of the stream, -1 on an error or a stop.
    ssize_t readSome(char* buffer, size_t n);
    bool readExact(void* buffer, size_t n) override;
    // Writes every byte, or false when the peer went or the server stopped.
    bool sendAll(const void* data, size_t n);
    bool sendAll(const std::string& bytes) { return sendAll(bytes.data(), bytes.size()); }
    // Writes head and then n bytes of data as one stream, without joining them first.
    bool sendAll(const std::string& head, const char* data, size_t n);
    // Whether the peer has sent something or closed, without waiting.
    bool peerSpoke();
    // Reads and throws away whatever arrives until the peer closes or the server stops.
    void drainUntilClosed();
    // Reads nothing and sends nothing until the server stops, as a stopped process would: what the
    // peer sends stays in the system's buffers.
    void holdUntilStopped() const;
    // Sleeps up to ms milliseconds; false when the server stopped or the peer closed.
    bool pause(int ms) const;
    void close();

  private:
    // Waits until the socket is ready for events; false on a stop or a poll failure.
    bool wait(short events);
    // One recv into out, waiting only when nothing has arrived: as readSome, unbuffered.
    ssize_t receive(char* out, size_t n);
    int fd_;                    // the connection; -1 once closed
    const StopSignal& stop_;    // the server's stop signal
    std::vector<char> buffer_;  // bytes read ahead; the unread ones are [begin_, end_)
    size_t begin_ = 0;
    size_t end_ = 0;
};

}  // namespace orvosim
