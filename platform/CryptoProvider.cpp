/*
 * DeriveKey keeps the first bytes of a password's MD5 digest with zero salt, and GenerateKey draws
 * random bytes; both wipe their stack copies. A blob is a 12-byte header of little-endian fields
 * followed by the exchange key's encrypted block in reversed byte order, and ImportKey checks the
 * size, type, version and both algorithm fields before reversing the block back and decrypting it.
 * Acquire only fixes the container path: ImportKey opens the exchange key itself, while ExportSize
 * and ExportKey need OpenExchangeKey to have run first.
 */
#include "CryptoProvider.h"

#include <nettle/md5.h>
#include <string.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Random.h"

namespace platform {
namespace {

// The simple key blob: BLOBHEADER {type, version, reserved, key algorithm}, the algorithm of
// the key that encrypts it, then the encrypted key, least significant byte first.
constexpr uint8_t kSimpleBlob = 0x01;
constexpr uint8_t kBlobVersion = 0x02;
constexpr uint32_t kAlgRc4 = 0x6801;
constexpr uint32_t kAlgRsaKeyx = 0xA400;
constexpr size_t kBlobHeaderBytes = 12;

// The Base provider's default RC4 key: 40 bits (of the digest, for a derived key) and 11 zero
// bytes of salt.
constexpr size_t kBaseKeyBytes = 5;
constexpr size_t kSaltedKeyBytes = 16;

// Writes value least significant byte first, the order of the blob header's fields; GetU32 reads
// the same order back.
void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// Refusing '/' and a leading '.' keeps the name a single file name inside the key folder:
// "a.b-c_1" passes, while "", ".x" and "../x" fail.
bool IsContainerName(const char* name) {
    if (*name == '\0' || *name == '.') return false;
    for (const char* c = name; *c != '\0'; ++c) {
        bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                  *c == '.' || *c == '_' || *c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

Status CryptoProvider::Acquire(const char* container, const char* provider, uint32_t type, uint32_t /*flags*/,
                               std::unique_ptr<CryptoProvider>* out) {
    if (provider != nullptr && std::strcmp(provider, kBaseProvider) != 0) {
        return Status(EINVAL,
                      std::string("The cryptographic provider \"") + provider + "\" is not available.");
    }
    if (type != kRsaFull) return Status(EINVAL, "The cryptographic provider type is not available.");
    if (container != nullptr && !IsContainerName(container)) {
        return Status(EINVAL, std::string("The key container name \"") + container + "\" is not valid.");
    }
    std::string folder;
    Status s = KeyContainer::DefaultFolder(&folder);
    // Without a home folder only the password mode can work; the container reports it on use.
    std::string path =
        s ? folder + "/" + (container != nullptr ? container : "default") + ".key" : std::string();
    // With a folder of "/home/u" and no container name, the path is "/home/u/default.key"; an
    // empty path marks a provider that has no container file.
    out->reset(new CryptoProvider(path));
    return Status();
}

std::unique_ptr<Rc4Key> CryptoProvider::DeriveKey(std::string_view password) const {
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, password.size(), reinterpret_cast<const uint8_t*>(password.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&md5, sizeof digest, digest);
    // Only the first kBaseKeyBytes of the digest are kept; the remaining 11 bytes of the 16-byte
    // key stay zero as salt.
    uint8_t key[kSaltedKeyBytes] = {};
    std::memcpy(key, digest, kBaseKeyBytes);
    auto result = std::make_unique<Rc4Key>(key, sizeof key);
    explicit_bzero(digest, sizeof digest);
    explicit_bzero(key, sizeof key);
    return result;
}

std::unique_ptr<Rc4Key> CryptoProvider::GenerateKey() const {
    uint8_t key[kSessionKeyBytes];
    RandomBytes(key, sizeof key);
    auto result = std::make_unique<Rc4Key>(key, sizeof key);
    explicit_bzero(key, sizeof key);
    return result;
}

Status CryptoProvider::OpenExchangeKey() {
    if (container_.Path().empty())
        return Status(ENOENT, "The user has no home folder for the key container.");
    return container_.Open();
}

Status CryptoProvider::ExportSize(size_t* size) const {
    if (!container_.IsOpen()) return Status::FromError(EBADF);
    *size = kBlobHeaderBytes + container_.BlockSize();
    return Status();
}

Status CryptoProvider::ExportKey(const Rc4Key& key, std::vector<uint8_t>* blob) const {
    std::vector<uint8_t> block;
    Status s = container_.Encrypt(key.Bytes().data(), key.Bytes().size(), &block);
    if (!s) return s;
    // assign zeroes all 12 header bytes, which leaves the two reserved bytes at offsets 2 and 3
    // zero.
    blob->assign(kBlobHeaderBytes, 0);
    (*blob)[0] = kSimpleBlob;
    (*blob)[1] = kBlobVersion;
    PutU32(blob->data() + 4, kAlgRc4);
    PutU32(blob->data() + 8, kAlgRsaKeyx);
    blob->insert(blob->end(), block.rbegin(), block.rend());
    return Status();
}

Status CryptoProvider::ImportKey(const uint8_t* blob, size_t size, std::unique_ptr<Rc4Key>* key) {
    Status s = OpenExchangeKey();
    if (!s) return s;
    // A blob made under a container with another block size, or naming other algorithms, fails
    // here before any decryption.
    if (size != kBlobHeaderBytes + container_.BlockSize() || blob[0] != kSimpleBlob ||
        blob[1] != kBlobVersion || GetU32(blob + 4) != kAlgRc4 || GetU32(blob + 8) != kAlgRsaKeyx) {
        return Status(EINVAL, "The data is not a session key blob of this key container.");
    }
    std::vector<uint8_t> block(blob + kBlobHeaderBytes, blob + size);
    std::reverse(block.begin(), block.end());
    std::vector<uint8_t> bytes;
    s = container_.Decrypt(block.data(), block.size(), &bytes);
    if (!s) return s;
    if (bytes.empty() || bytes.size() > ARCFOUR_MAX_KEY_SIZE)
        return Status(EINVAL, "The session key is not valid.");
    // A 40-bit key, as the Base provider generates and exports one, keys RC4 with its zero salt.
    uint8_t salted[kSaltedKeyBytes] = {};
    // Only a key of exactly kBaseKeyBytes is salted: its 5 bytes become a 16-byte key with 11
    // trailing zeros, while a 16-byte generated key is used as it was decrypted.
    if (bytes.size() == kBaseKeyBytes) {
        std::memcpy(salted, bytes.data(), kBaseKeyBytes);
        *key = std::make_unique<Rc4Key>(salted, sizeof salted);
        explicit_bzero(salted, sizeof salted);
    } else {
        *key = std::make_unique<Rc4Key>(bytes.data(), bytes.size());
    }
    explicit_bzero(bytes.data(), bytes.size());
    return Status();
}

}  // namespace platform
