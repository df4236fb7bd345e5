#include "Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

void RandomBytes(uint8_t* dst, size_t length) {
    while (length > 0) {
        ssize_t n = getrandom(dst, length, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) std::abort();
        dst += n;
        length -= static_cast<size_t>(n);
    }
}

void NettleRandom(void*, size_t length, uint8_t* dst) {
    RandomBytes(dst, length);
}

}  // namespace platform
