/*
 * Keeps a copy of the key beside Nettle's RC4 state, sets the state once, and wipes both with
 * explicit_bzero when the key is destroyed.
 */
#include "Rc4Key.h"

#include <string.h>

#include <cassert>

namespace platform {

Rc4Key::Rc4Key(const uint8_t* key, size_t length) : bytes_(key, key + length) {
    assert(length >= ARCFOUR_MIN_KEY_SIZE && length <= ARCFOUR_MAX_KEY_SIZE);
    arcfour_set_key(&ctx_, length, key);
}

Rc4Key::~Rc4Key() {
    explicit_bzero(&ctx_, sizeof ctx_);
    explicit_bzero(bytes_.data(), bytes_.size());
}

void Rc4Key::Transform(uint8_t* data, size_t length) {
    arcfour_crypt(&ctx_, length, data, data);
}

}  // namespace platform
