// Test helpers that spell player messages as raw bytes, written from the wire tables independently of
// the library's encoder, so that golden-byte tests and the scripted peer do not share its faults.
#pragma once

#include <cstdint>
#include <string>

namespace wire {

using Bytes = std::string;

inline Bytes u32(uint32_t value) {
    Bytes out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    return out;
}

inline Bytes str(const std::string& text) {
    return u32(static_cast<uint32_t>(text.size())) + text;
}

// A header with the given seq, rev 2 unless said, info 0.
inline Bytes header(uint8_t type, uint8_t rev = 2, uint8_t seq = 0) {
    return Bytes{static_cast<char>(seq), static_cast<char>(rev), '\0', static_cast<char>(type)};
}

inline Bytes message(uint8_t type, const Bytes& fields = {}, uint8_t rev = 2) {
    return header(type, rev) + fields;
}

// `data` as FileData chunks of at most chunkSize bytes.
inline Bytes chunks(const Bytes& data, size_t chunkSize) {
    Bytes out;
    for (size_t at = 0; at < data.size(); at += chunkSize) {
        const Bytes piece = data.substr(at, chunkSize);
        out += message(14, u32(static_cast<uint32_t>(piece.size())) + piece);
    }
    return out;
}

// Deterministic file contents of `size` bytes.
inline Bytes pattern(size_t size) {
    Bytes out(size, '\0');
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return out;
}

}  // namespace wire
