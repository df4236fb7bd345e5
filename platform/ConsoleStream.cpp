/*
 * Output gathers in a 4096-byte buffer that drain empties through WriteAll; overflow, sync and
 * xsputn each drain first, so bytes reach the descriptor in the order written, and a false from
 * WriteAll becomes an eof or -1 result that the ostream turns into badbit.
 */
#include "ConsoleStream.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

ConsoleStream::Buffer::Buffer(int fd) : fd_(fd) {
    setp(room_, room_ + sizeof room_);
}

bool ConsoleStream::Buffer::drain() {
    const size_t held = static_cast<size_t>(pptr() - pbase());
    // The buffer is reset before writing, so after a failure the held bytes are dropped rather
    // than sent again.
    setp(room_, room_ + sizeof room_);
    return WriteAll(fd_, room_, held);
}

ConsoleStream::Buffer::int_type ConsoleStream::Buffer::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    // An eof argument is only a request to flush, so it succeeds without storing a character.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int ConsoleStream::Buffer::sync() {
    return drain() ? 0 : -1;
}

std::streamsize ConsoleStream::Buffer::xsputn(const char* data, std::streamsize n) {
    // Large texts go out directly after what is held; small ones are gathered.
    if (n > epptr() - pptr()) {
        if (!drain() || !WriteAll(fd_, data, static_cast<size_t>(n))) return 0;
        return n;
    }
    return std::streambuf::xsputn(data, n);
}

ConsoleStream::ConsoleStream(int fd) : std::ostream(nullptr), buffer_(fd) {
    rdbuf(&buffer_);
}

ConsoleStream::~ConsoleStream() {
    flush();
}

ConsoleStream& ConsoleStream::StandardOutput() {
    static ConsoleStream out(STDOUT_FILENO);
    return out;
}

}  // namespace platform
