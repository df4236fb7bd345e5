/*
 * Fills buffers from the kernel's random source until every byte is supplied, and builds both the
 * hex text and Nettle's random callback on that one routine.
 */
#include "Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {

void RandomBytes(uint8_t* dst, size_t length) {
    while (length > 0) {
        ssize_t n = getrandom(dst, length, 0);
        // An interrupted call is retried; any other error, or a call that returns zero bytes,
        // aborts.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) std::abort();
        dst += n;
        length -= static_cast<size_t>(n);
    }
}

std::string RandomHex(size_t count) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::vector<uint8_t> bytes(count);
    RandomBytes(bytes.data(), count);
    std::string hex;
    for (uint8_t b : bytes) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

void NettleRandom(void*, size_t length, uint8_t* dst) {
    RandomBytes(dst, length);
}

}  // namespace platform
