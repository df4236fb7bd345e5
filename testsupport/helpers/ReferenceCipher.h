// Plain reference implementations of MD5 (RFC 1321) and RC4, written apart from the code
// under test so that known answers for the encryption do not come from that code itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace reference {

// Gives the 16-byte digest by padding the message to whole 64-byte blocks, mixing each block into
// four 32-bit words in 64 steps, and writing the words out low byte first.
inline std::vector<uint8_t> Md5(const std::string& message) {
    static const uint32_t shifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    uint32_t k[64];
    // Each k[i] is floor(|sin(i + 1)| * 2^32), computed on every call instead of being stored as a
    // table.
    for (int i = 0; i < 64; ++i)
        k[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
    uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::vector<uint8_t> data(message.begin(), message.end());
    // The length in bits is taken before padding and appended low byte first; for a 3-byte
    // message: 0x80, 52 zeros to reach 56 bytes, then 24 and seven zeros.
    uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
    data.push_back(0x80);
    while (data.size() % 64 != 56) data.push_back(0);
    for (int i = 0; i < 8; ++i) data.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    for (size_t block = 0; block < data.size(); block += 64) {
        uint32_t w[16];
        for (int i = 0; i < 16; ++i) {
            const uint8_t* p = &data[block + 4 * i];
            // p[3] is widened to uint32_t before the shift by 24, since a byte promoted to int
            // with its high bit set would overflow.
            w[i] = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            uint32_t t = d;
            d = c;
            c = b;
            uint32_t x = a + f + k[i] + w[g];
            // Rotates x left by shifts[i]; no shift is 0 or 32, so both shifts stay defined.
            b = b + ((x << shifts[i]) | (x >> (32 - shifts[i])));
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
    }
    std::vector<uint8_t> digest;
    for (uint32_t v : h) {
        for (int i = 0; i < 4; ++i) digest.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    return digest;
}

// RC4 of data under key.
inline std::string Rc4(const std::vector<uint8_t>& key, const std::string& data) {
    uint8_t s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
    // The key schedule cycles over the key's bytes, so the key must not be empty.
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % key.size()]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    // XOR with the keystream makes the same call encrypt and decrypt, and the output is as long as
    // data.
    std::string out(data);
    int i = 0, j = 0;
    for (char& c : out) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        c = static_cast<char>(c ^ s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

// The RC4 key the password mode uses: the digest's first 5 bytes and 11 zero bytes.
inline std::vector<uint8_t> PasswordKey(const std::string& password) {
    std::vector<uint8_t> key = Md5(password);
    key.resize(5);
    key.resize(16, 0);
    return key;
}

// Lowercase hex, high nibble first: {0x0a, 0xff} gives "0aff".
inline std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace reference
