// An RC4 session key with its keystream: every Transform call continues the stream, so one
// key encrypts (or decrypts) one file from its first byte to its last. Holds the key bytes for
// export and wipes them at destruction.
// External synchronization required: one thread uses a key at a time.
#pragma once

#include <nettle/arcfour.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class Rc4Key {
  public:
    // REQUIRES: 1 <= length <= 256.
    Rc4Key(const uint8_t* key, size_t length);
    ~Rc4Key();
    Rc4Key(const Rc4Key&) = delete;
    Rc4Key& operator=(const Rc4Key&) = delete;

    // Encrypts or decrypts length bytes of data in place (RC4 is its own inverse).
    void Transform(uint8_t* data, size_t length);

    // The key bytes the stream started from.
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

  private:
    arcfour_ctx ctx_;             // the keystream state
    std::vector<uint8_t> bytes_;  // the key, for export
};

}  // namespace platform
