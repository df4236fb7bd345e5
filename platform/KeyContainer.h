// A key container: the user's RSA key-exchange key pair, kept in one file that only its owner
// may read (mode 0600, in a folder of mode 0700) under the user's configuration folder. The
// pair is made on first use. Session keys are exported under its public key and imported with
// its private key (PKCS #1 v1.5).
// External synchronization required; separate containers (or processes) may share one file.
#pragma once

#include <nettle/rsa.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Status.h"

namespace platform {

class KeyContainer {
  public:
    // The size of a new key pair's modulus, in bits.
    static constexpr unsigned kModulusBits = 2048;

    // A container kept in the file at host path path; nothing is read until Open.
    explicit KeyContainer(std::string path);
    ~KeyContainer();
    KeyContainer(const KeyContainer&) = delete;
    KeyContainer& operator=(const KeyContainer&) = delete;

    // The folder of the containers: $XDG_CONFIG_HOME/lodkit/keys, else ~/.config/lodkit/keys.
    static Status DefaultFolder(std::string* folder);

    // Loads the key pair; when the file does not exist yet, makes a new pair and stores it.
    Status Open();
    bool IsOpen() const { return open_; }
    const std::string& Path() const { return path_; }

    // The modulus size in bytes: the length of every encrypted block. REQUIRES: IsOpen().
    size_t BlockSize() const { return public_.size; }
    // Encrypts data (at most BlockSize() - 11 bytes) into one big-endian block of BlockSize().
    Status Encrypt(const uint8_t* data, size_t length, std::vector<uint8_t>* block) const;
    // Decrypts one big-endian block of BlockSize() bytes.
    Status Decrypt(const uint8_t* block, size_t length, std::vector<uint8_t>* data) const;

  private:
    Status Load(bool* missing);
    Status Create();

    std::string path_;
    bool open_ = false;
    rsa_public_key public_;
    rsa_private_key private_;
};

}  // namespace platform
