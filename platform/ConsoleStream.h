// An output stream over a file descriptor (standard output for the console) that hands every byte
// to the descriptor: a write interrupted by a signal (EINTR) is retried and a short write goes on
// with the rest, so a signal that arrives while the console is blocked (a pipe to less or tee)
// loses nothing and leaves the stream good. A write that really fails (EPIPE, EIO) sets badbit.
// Owns its buffer, not the descriptor. One thread at a time.
#pragma once

#include <ostream>
#include <streambuf>

namespace platform {

class ConsoleStream : public std::ostream {
  public:
    // fd must stay open while the stream is used.
    explicit ConsoleStream(int fd);
    ~ConsoleStream() override;
    ConsoleStream(const ConsoleStream&) = delete;
    ConsoleStream& operator=(const ConsoleStream&) = delete;

    // The process's standard output.
    static ConsoleStream& StandardOutput();

  private:
    class Buffer : public std::streambuf {
      public:
        explicit Buffer(int fd);
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;

      protected:
        int_type overflow(int_type c) override;
        int sync() override;
        std::streamsize xsputn(const char* data, std::streamsize n) override;

      private:
        bool drain();  // writes what the buffer holds; false when the descriptor failed
        int fd_;
        char room_[4096];
    };

    Buffer buffer_;
};

// Writes size bytes to fd whole, retrying interrupted and short writes; false with errno set when
// a write fails.
bool WriteAll(int fd, const char* data, size_t size);

}  // namespace platform
