// Random bytes from the kernel (getrandom), also in the form Nettle's key functions take.
// Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Fills dst with length random bytes. The program stops (abort) if the kernel cannot supply
// them: no key is ever made from weak bytes.
void RandomBytes(uint8_t* dst, size_t length);

// count random bytes as 2 * count lower-case hex digits: a part of a name no one else has.
std::string RandomHex(size_t count);

// RandomBytes in the shape of nettle_random_func; ctx is unused.
void NettleRandom(void* ctx, size_t length, uint8_t* dst);

}  // namespace platform
