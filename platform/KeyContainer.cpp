/*
 * Keeps an RSA key pair in one file as a Nettle S-expression and uses it for PKCS #1 v1.5
 * encryption of short data. Open first tries Load; when the file is absent it calls Create, which
 * generates a pair, writes it to a temporary file and hard-links that into place, and when the
 * link finds the file already made, Load runs again. Encrypt and Decrypt fail with EBADF until
 * Open has succeeded, and both draw randomness from NettleRandom. Key bytes held in temporary
 * buffers are zeroed after use.
 */
#include "KeyContainer.h"

#include <fcntl.h>
#include <nettle/bignum.h>
#include <nettle/buffer.h>
#include <nettle/rsa.h>
#include <pwd.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Random.h"

namespace platform {
namespace {

// Creates every missing folder of host path folder with mode 0700.
Status MakeFolders(const std::string& folder) {
    // Calls mkdir on each prefix that ends before a '/' and on the whole path: "/h/u/keys" makes
    // "/h", "/h/u" and "/h/u/keys". Starting at 1 keeps "/" out, and a folder already there
    // (EEXIST) is passed over with its own mode.
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return Status::LastError();
    }
    return Status();
}

// Writes all of data to fd.
Status WriteAll(int fd, const uint8_t* data, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes would loop forever, so it fails with EIO.
        if (n <= 0) return n < 0 ? Status::LastError() : Status::FromError(EIO);
        data += n;
        length -= static_cast<size_t>(n);
    }
    return Status();
}

Status Malformed(const std::string& path) {
    return Status(EINVAL, "The key container " + path + " is damaged.");
}

}  // namespace

KeyContainer::KeyContainer(std::string path) : path_(std::move(path)) {
    rsa_public_key_init(&public_);
    rsa_private_key_init(&private_);
}

KeyContainer::~KeyContainer() {
    rsa_public_key_clear(&public_);
    rsa_private_key_clear(&private_);
}

Status KeyContainer::DefaultFolder(std::string* folder) {
    // A relative XDG_CONFIG_HOME is ignored, and so is a relative HOME, after which the password
    // entry's home folder is tried.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config == '/') {
        *folder = std::string(config) + "/lodkit/keys";
        return Status();
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home != '/') {
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || *home != '/') return Status(ENOENT, "The user has no home folder.");
    *folder = std::string(home) + "/.config/lodkit/keys";
    return Status();
}

Status KeyContainer::Open() {
    if (open_) return Status();
    bool missing = false;
    Status s = Load(&missing);
    if (!s && missing) s = Create();
    // EEXIST comes from the link in Create when the file is already there, so the pair just
    // generated is replaced by the stored one.
    if (!s && s.error() == EEXIST) s = Load(&missing);  // another process made it meanwhile
    open_ = s.ok();
    return s;
}

Status KeyContainer::Load(bool* missing) {
    *missing = false;
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *missing = errno == ENOENT;
        return Status::LastError();
    }
    std::vector<uint8_t> data;
    uint8_t buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        // The size check comes before each insert: a 70000-byte file has 69632 bytes held when its
        // last read arrives, which exceeds 65536 and fails as damaged.
        if (n < 0 || data.size() > 65536) {
            Status failure = n < 0 ? Status::LastError() : Malformed(path_);
            ::close(fd);
            return failure;
        }
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fd);
    bool ok = rsa_keypair_from_sexp(&public_, &private_, 0, data.size(), data.data()) != 0;
    // The raw bytes are zeroed once parsed, whether or not parsing succeeded.
    explicit_bzero(data.data(), data.size());
    return ok ? Status() : Malformed(path_);
}

Status KeyContainer::Create() {
    size_t slash = path_.rfind('/');
    // A path with no '/', or with only a leading one, needs no folders made.
    if (slash != std::string::npos && slash > 0) {
        Status s = MakeFolders(path_.substr(0, slash));
        if (!s) return s;
    }
    // Nettle's generator takes the public exponent from e when no exponent size is given, so e is
    // set first.
    mpz_set_ui(public_.e, 65537);
    if (!rsa_generate_keypair(&public_, &private_, nullptr, NettleRandom, nullptr, nullptr, kModulusBits,
                              0)) {
        return Status(EINVAL, "The key pair could not be made.");
    }
    nettle_buffer sexp;
    nettle_buffer_init(&sexp);
    if (!rsa_keypair_to_sexp(&sexp, "rsa-pkcs1", &public_, &private_)) {
        nettle_buffer_clear(&sexp);
        return Status(ENOMEM, "The key pair could not be stored.");
    }
    // Written beside the container and linked in place, so a reader never sees half a file
    // and two processes making a container at once keep the same one.
    std::string temp = path_ + ".XXXXXX";
    // mkstemp fills in the XXXXXX and creates the file with mode 0600.
    int fd = ::mkstemp(temp.data());
    Status s = fd < 0 ? Status::LastError() : WriteAll(fd, sexp.contents, sexp.size);
    explicit_bzero(sexp.contents, sexp.size);
    nettle_buffer_clear(&sexp);
    if (fd >= 0 && s && ::fsync(fd) != 0) s = Status::LastError();
    if (fd >= 0) ::close(fd);
    // link, unlike rename, fails with EEXIST when path_ already exists, which Open turns into a
    // reload of the file already stored.
    if (s && ::link(temp.c_str(), path_.c_str()) != 0) s = Status::LastError();
    // The temporary name goes once made, whether or not linking succeeded; after a link the data
    // stays under path_.
    if (fd >= 0) ::unlink(temp.c_str());
    return s;
}

Status KeyContainer::Encrypt(const uint8_t* data, size_t length, std::vector<uint8_t>* block) const {
    if (!open_) return Status::FromError(EBADF);
    mpz_t value;
    mpz_init(value);
    Status s;
    if (rsa_encrypt(&public_, nullptr, NettleRandom, length, data, value)) {
        // Zero-filled to the modulus size, so a value with leading zero bytes still gives a full
        // big-endian block, 256 bytes for 2048 bits.
        block->assign(public_.size, 0);
        nettle_mpz_get_str_256(block->size(), block->data(), value);
    } else {
        s = Status(EINVAL, "The session key is too long for the key-exchange key.");
    }
    mpz_clear(value);
    return s;
}

Status KeyContainer::Decrypt(const uint8_t* block, size_t length, std::vector<uint8_t>* data) const {
    if (!open_) return Status::FromError(EBADF);
    // Only a block exactly the modulus size is accepted.
    if (length != public_.size) return Status(EINVAL, "The key blob does not fit the key-exchange key.");
    mpz_t value;
    nettle_mpz_init_set_str_256_u(value, length, block);
    std::vector<uint8_t> plain(length);
    // plainLength starts at the buffer size, the most rsa_decrypt_tr may write, and holds the
    // message length on success.
    size_t plainLength = plain.size();
    bool ok =
        rsa_decrypt_tr(&public_, &private_, nullptr, NettleRandom, &plainLength, plain.data(), value) != 0;
    mpz_clear(value);
    if (!ok) return Status(EINVAL, "The key blob was not made with this key container.");
    data->assign(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(plainLength));
    explicit_bzero(plain.data(), plain.size());
    return Status();
}

}  // namespace platform
