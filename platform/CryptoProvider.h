// The cryptography provider that stands in for the Windows one: RC4 session keys derived from
// a password exactly as the Base provider derives them (MD5 of the password, the digest's first
// 5 bytes followed by 11 zero bytes), generated session keys, and their export and import as
// simple key blobs under the key container's key-exchange key.
// External synchronization required: one thread uses a provider at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KeyContainer.h"
#include "Rc4Key.h"
#include "Status.h"

namespace platform {

class CryptoProvider {
  public:
    // The provider name and type the program asks for.
    static constexpr const char* kBaseProvider = "Microsoft Base Cryptographic Provider v1.0";
    static constexpr uint32_t kRsaFull = 1;
    // The flag that asks for a new key container (accepted; containers are made on first use).
    static constexpr uint32_t kNewKeySet = 0x8;
    // The length of a generated session key, in bytes: 128 bits rather than the Base provider's
    // 40, since a key blob opens only with its own container anyway. ImportKey also takes a
    // 40-bit key and salts it as the Base provider does.
    static constexpr size_t kSessionKeyBytes = 16;

    // Acquires the provider (null: the Base provider) of type for the key container named
    // container (null: the user's default container; a name is letters, digits, '.', '_' and
    // '-', not starting with '.'). Fails for another provider or type and for a bad name.
    static Status Acquire(const char* container, const char* provider, uint32_t type, uint32_t flags,
                          std::unique_ptr<CryptoProvider>* out);

    // The RC4 key of password, byte for byte the key the Base provider derives.
    std::unique_ptr<Rc4Key> DeriveKey(std::string_view password) const;
    // A new random session key.
    std::unique_ptr<Rc4Key> GenerateKey() const;

    // Opens the container's key-exchange key, making it on first use.
    Status OpenExchangeKey();
    // The size of an exported key blob. REQUIRES: the exchange key is open.
    Status ExportSize(size_t* size) const;
    // key as a simple key blob under the exchange key. REQUIRES: the exchange key is open.
    Status ExportKey(const Rc4Key& key, std::vector<uint8_t>* blob) const;
    // The session key of a simple key blob made with this container; opens the exchange key. A
    // 40-bit key gets 11 zero bytes of salt after it, as the Base provider keys RC4.
    Status ImportKey(const uint8_t* blob, size_t size, std::unique_ptr<Rc4Key>* key);

  private:
    explicit CryptoProvider(std::string containerPath) : container_(std::move(containerPath)) {}

    KeyContainer container_;
};

}  // namespace platform
