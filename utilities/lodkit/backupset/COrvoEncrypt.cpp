#include "backupset/COrvoEncrypt.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "PathText.h"
#include "messages/LKPlatformError.h"

namespace {

// The size field before a key blob, and the largest blob accepted when reading one.
constexpr size_t kBlobSizeBytes = 4;
constexpr uint32_t kMaxBlobBytes = 65536;

// A failure that has no system error behind it.
const platform::Status kNoSystemError(0, "");

}  // namespace

template <typename... Inserts>
void COrvoEncrypt::Fail(const platform::Status& s, int code, const Inserts&... inserts) {
    if (s.error() != 0) lastError_ = static_cast<uint32_t>(s.error());
    ThrowPlatformError<COrvoEncryptException>(s, code, inserts...);
}

COrvoEncrypt::COrvoEncrypt(COutputSink* sink, const char* container, const char* provider,
                           uint32_t providerType, uint32_t flags)
    : sink_(sink),
      abort_(sink != nullptr ? std::function<bool()>([sink] { return sink->IsAborted(); })
                             : std::function<bool()>()) {
    using platform::CryptoProvider;
    platform::Status s = CryptoProvider::Acquire(container, provider, providerType, flags, &provider_);
    if (!s)
        s = CryptoProvider::Acquire(container, provider, providerType, flags | CryptoProvider::kNewKeySet,
                                    &provider_);
    if (!s) Fail(s, COrvoEncryptCodes::kInitialise);
    ready_ = true;
}

COrvoEncrypt::~COrvoEncrypt() = default;

namespace {

// data ^= stream, size bytes, eight at a time.
void XorInto(uint8_t* data, const uint8_t* stream, size_t size) {
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word, key;
        std::memcpy(&word, data + i, 8);
        std::memcpy(&key, stream + i, 8);
        word ^= key;
        std::memcpy(data + i, &word, 8);
    }
    for (; i < size; ++i) data[i] ^= stream[i];
}

// Wipes what bytes holds (nothing for an empty vector, whose data may be null).
void Wipe(std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) explicit_bzero(bytes.data(), bytes.size());
}

}  // namespace

COrvoEncrypt::Keystream::~Keystream() {
    Wipe(bytes);
    explicit_bzero(password.data(), password.size());
}

const uint8_t* COrvoEncrypt::KeystreamOf(const char* password, size_t size) {
    if (keystream_.key == nullptr || keystream_.password != password) {
        std::unique_ptr<platform::Rc4Key> key = DeriveKey(password);
        Wipe(keystream_.bytes);
        keystream_.bytes.clear();
        keystream_.password = password;
        keystream_.key = std::move(key);
    }
    std::vector<uint8_t>& bytes = keystream_.bytes;
    if (bytes.size() < size) {
        // Grown by at least half again, so a file growing in small steps makes few calls.
        const size_t have = bytes.size();
        std::vector<uint8_t> grown(std::max(size, have + have / 2 + kBlock));
        if (have > 0) std::memcpy(grown.data(), bytes.data(), have);
        keystream_.key->Transform(grown.data() + have, grown.size() - have);  // RC4 of zeros: the stream
        Wipe(bytes);
        bytes.swap(grown);
    }
    return bytes.data();
}

void COrvoEncrypt::EncryptFile(const char* source, const char* destination, const char* password) {
    Run([&] { OpenFiles(source, destination, true); }, password, true);
}

void COrvoEncrypt::EncryptFile(platform::File source, const char* destination, const char* password) {
    RunOpened(std::move(source), destination, password, true);
}

void COrvoEncrypt::DecryptFile(const char* source, const char* destination, const char* password) {
    Run([&] { OpenFiles(source, destination, false); }, password, false);
}

void COrvoEncrypt::DecryptFile(platform::File source, const char* destination, const char* password) {
    RunOpened(std::move(source), destination, password, false);
}

void COrvoEncrypt::RunOpened(platform::File source, const char* destination, const char* password,
                             bool encrypt) {
    Run(
        [&] {
            source_ = std::move(source);
            OpenDestination(destination, encrypt);
        },
        password, encrypt);
}

void COrvoEncrypt::DecryptFile(platform::File source, platform::File& destination, const char* password) {
    Run(
        [&] {
            source_ = std::move(source);
            destination_ = std::move(destination);
        },
        password, false, &destination);
}

void COrvoEncrypt::CheckAbort_() const {
    abort_.ThrowIfAborted<COrvoEncryptException>();
}

COrvoEncrypt::MemoryDecryption COrvoEncrypt::DecryptMemory(const char* password) {
    if (!ready_) Fail(platform::Status::FromError(EINVAL), COrvoEncryptCodes::kInitialise);
    lastError_ = 0;
    std::unique_ptr<platform::Rc4Key> key = password != nullptr ? DeriveKey(password) : nullptr;
    if (key == nullptr) Fail(platform::Status::FromError(EINVAL), COrvoEncryptCodes::kDecrypt);
    return MemoryDecryption(*this, std::move(key));
}

COrvoEncrypt::MemoryDecryption::MemoryDecryption(const COrvoEncrypt& owner,
                                                 std::unique_ptr<platform::Rc4Key> key)
    : owner_(&owner), key_(std::move(key)) {}

COrvoEncrypt::MemoryDecryption::MemoryDecryption(MemoryDecryption&&) noexcept = default;

COrvoEncrypt::MemoryDecryption::~MemoryDecryption() = default;

void COrvoEncrypt::MemoryDecryption::Next(char* data, size_t size) {
    auto* bytes = reinterpret_cast<uint8_t*>(data);
    for (size_t at = 0; at < size; at += kChunk) {
        key_->Transform(bytes + at, std::min(kChunk, size - at));
        owner_->CheckAbort_();
    }
}

void COrvoEncrypt::Run(const std::function<void()>& open, const char* password, bool encrypt,
                       platform::File* keep) {
    if (!ready_) Fail(platform::Status::FromError(EINVAL), COrvoEncryptCodes::kInitialise);
    lastError_ = 0;
    auto giveBack = [&] {
        if (keep != nullptr && destination_.IsOpen()) *keep = std::move(destination_);
    };
    try {
        open();
        std::unique_ptr<platform::Rc4Key> key = MakeKey(password, encrypt);
        const uint64_t size = GetFileSize(source_);
        const uint64_t at = GetFilePosition(source_);
        const uint64_t total = size >= at ? size - at : 0;
        // A source decrypted is read only as far as it was long now, however it grows meanwhile.
        uint64_t left = encrypt ? UINT64_MAX : total;
        Reader read = [this, &left](uint8_t* buffer, size_t wanted, size_t* got) {
            platform::Status s =
                source_.Read(buffer, static_cast<size_t>(std::min<uint64_t>(wanted, left)), got);
            left -= *got;
            return s;
        };
        Transform(key.get(), encrypt, read, total);
        giveBack();
        CloseFiles();
    } catch (...) {
        giveBack();
        CloseFiles();  // the key goes with its unique_ptr
        throw;
    }
}

void COrvoEncrypt::EncryptMemory(const std::vector<std::string_view>& pieces, const char* destination,
                                 const char* password) {
    if (!ready_) Fail(platform::Status::FromError(EINVAL), COrvoEncryptCodes::kInitialise);
    lastError_ = 0;
    uint64_t total = 0;
    for (std::string_view piece : pieces) total += piece.size();
    size_t piece = 0;
    size_t offset = 0;  // into pieces[piece]
    Reader read = [&](uint8_t* buffer, size_t wanted, size_t* got) {
        for (*got = 0; *got < wanted && piece < pieces.size(); offset = 0, ++piece) {
            const size_t n = std::min(wanted - *got, pieces[piece].size() - offset);
            std::memcpy(buffer + *got, pieces[piece].data() + offset, n);
            *got += n;
            offset += n;
            if (offset < pieces[piece].size()) break;  // the buffer is full
        }
        return platform::Status();
    };
    try {
        platform::Status s = destination_.OpenWrite(destination);
        if (!s) Fail(s, COrvoEncryptCodes::kCreateDestination, platform::PathText(destination));
        if (password != nullptr) {
            const uint8_t* stream = KeystreamOf(password, static_cast<size_t>(total));
            Transform(
                [&stream](uint8_t* data, size_t size) {
                    XorInto(data, stream, size);
                    stream += size;
                },
                true, read, total);
        } else {
            std::unique_ptr<platform::Rc4Key> key = MakeKey(password, true);
            Transform(key.get(), true, read, total);
        }
        CutToWritten();
        CloseFiles();
    } catch (...) {
        const uint32_t error = lastError_;  // the failure's, not the clean-up's
        try {
            CutToWritten();  // a partly written file holds only what this call wrote, as a created one
        } catch (const COrvoEncryptException&) {
        }
        lastError_ = error;
        CloseFiles();
        throw;
    }
}

// Cuts off what an earlier file held beyond the bytes written.
void COrvoEncrypt::CutToWritten() {
    if (!destination_.IsOpen()) return;
    const uint64_t written = GetFilePosition(destination_);
    if (GetFileSize(destination_) <= written) return;
    platform::Status s = destination_.Truncate(written);
    if (!s) Fail(s, COrvoEncryptCodes::kWrite);
}

void COrvoEncrypt::OpenFiles(const char* source, const char* destination, bool encrypt) {
    platform::Status s = source_.OpenRead(source);
    if (!s) Fail(s, COrvoEncryptCodes::kOpenSource, platform::PathText(source));
    OpenDestination(destination, encrypt);
}

void COrvoEncrypt::OpenDestination(const char* destination, bool encrypt) {
    // Creating the destination would empty a source of the same file before it is read.
    if (source_.IsSameFile(destination))
        Fail(platform::Status(EBUSY, "The destination file is the source file."),
             COrvoEncryptCodes::kCreateDestination, platform::PathText(destination));
    // What is decrypted is for this user's eyes only.
    platform::Status s = encrypt ? destination_.Create(destination) : destination_.CreatePrivate(destination);
    if (!s) Fail(s, COrvoEncryptCodes::kCreateDestination, platform::PathText(destination));
}

std::unique_ptr<platform::Rc4Key> COrvoEncrypt::MakeKey(const char* password, bool encrypt) {
    if (password != nullptr) return DeriveKey(password);
    if (!encrypt) return ReadSessionKey();
    std::unique_ptr<platform::Rc4Key> key = provider_->GenerateKey();
    WriteSessionKey(*key);
    return key;
}

void COrvoEncrypt::CloseFiles() {
    source_.Close();
    destination_.Close();
}

std::unique_ptr<platform::Rc4Key> COrvoEncrypt::DeriveKey(const char* password) {
    return provider_->DeriveKey(password);
}

void COrvoEncrypt::WriteSessionKey(const platform::Rc4Key& key) {
    platform::Status s = provider_->OpenExchangeKey();
    if (!s) Fail(s, COrvoEncryptCodes::kUserKey);
    size_t size = 0;
    s = provider_->ExportSize(&size);
    if (!s) Fail(s, COrvoEncryptCodes::kExportSize);
    std::vector<uint8_t> blob;
    s = provider_->ExportKey(key, &blob);
    if (!s) Fail(s, COrvoEncryptCodes::kExport);
    uint8_t header[kBlobSizeBytes];
    for (size_t i = 0; i < kBlobSizeBytes; ++i) header[i] = static_cast<uint8_t>(blob.size() >> (8 * i));
    size_t put = 0;
    s = destination_.Write(header, sizeof header, &put);
    if (s) s = destination_.Write(blob.data(), blob.size(), &put);
    if (!s) Fail(s, COrvoEncryptCodes::kWriteKey);
}

std::unique_ptr<platform::Rc4Key> COrvoEncrypt::ReadSessionKey() {
    uint8_t header[kBlobSizeBytes];
    size_t got = 0;
    platform::Status s = source_.Read(header, sizeof header, &got);
    if (!s || got != sizeof header) Fail(s, COrvoEncryptCodes::kRead);
    uint32_t size = 0;
    for (size_t i = 0; i < kBlobSizeBytes; ++i) size |= static_cast<uint32_t>(header[i]) << (8 * i);
    // A blob longer than the rest of the file is a short read; one that is there but longer than
    // any key blob cannot be imported.
    if (size > GetFileSize(source_) - GetFilePosition(source_))
        Fail(kNoSystemError, COrvoEncryptCodes::kRead);
    if (size > kMaxBlobBytes)
        Fail(platform::Status(EINVAL, "The key blob size is not valid."), COrvoEncryptCodes::kImport);
    std::vector<uint8_t> blob(size);
    s = source_.Read(blob.data(), blob.size(), &got);
    if (!s || got != blob.size()) Fail(s, COrvoEncryptCodes::kRead);
    std::unique_ptr<platform::Rc4Key> key;
    s = provider_->ImportKey(blob.data(), blob.size(), &key);
    if (!s) Fail(s, COrvoEncryptCodes::kImport);
    return key;
}

// Chunk by chunk as one 1000-byte read, transform and write each, with progress and the abort check
// after each; the reads and writes themselves go in blocks of whole chunks. Invariant: buffer[0, at)
// holds the transformed chunks not yet written, buffer[at, filled) the bytes read but not yet used.
void COrvoEncrypt::Transform(platform::Rc4Key* key, bool encrypt, const Reader& read, uint64_t total) {
    if (key == nullptr)
        Fail(platform::Status::FromError(EINVAL),
             encrypt ? COrvoEncryptCodes::kEncrypt : COrvoEncryptCodes::kDecrypt);
    Transform([key](uint8_t* data, size_t size) { key->Transform(data, size); }, encrypt, read, total);
}

void COrvoEncrypt::Transform(const Cipher& cipher, bool encrypt, const Reader& read, uint64_t total) {
    const char* label = encrypt ? "Encrypting " : "Decrypting ";
    const uint64_t start = GetFilePosition(destination_);
    // A block of whole chunks, no larger than the work needs: a short file asks for little memory.
    const uint64_t chunks = std::max<uint64_t>(1, (total + kChunk - 1) / kChunk);
    const size_t block = static_cast<size_t>(std::min<uint64_t>(kBlock, chunks * kChunk));
    uint8_t* const buffer = BufferOf(block);
    size_t filled = 0;
    size_t at = 0;
    platform::Status readFailure;  // a failed read, reported once the chunks before it are done
    uint64_t processed = 0;
    for (;;) {
        if (filled - at < kChunk && at > 0) {  // the block is used up: write it, read the next
            WriteBlock(buffer, at);
            std::memmove(buffer, buffer + at, filled - at);
            filled -= at;
            at = 0;
        }
        if (filled - at < kChunk && readFailure.ok()) {
            size_t got = 0;
            readFailure = read(buffer + filled, block - filled, &got);
            filled += got;
        }
        if (filled - at < kChunk && !readFailure.ok()) {
            WriteBlock(buffer, at);
            Fail(readFailure, COrvoEncryptCodes::kRead);
        }
        const size_t got = std::min(kChunk, filled - at);
        processed += got;
        cipher(buffer + at, got);  // the final chunk needs no padding for a stream cipher
        at += got;
        const bool last = got < kChunk || processed == total;
        if (!last) ShowProgress(label, processed, total);  // 100% once the last block is written
        try {
            CheckAbort_();
        } catch (const COrvoEncryptException&) {
            WriteBlock(buffer, at);  // every chunk done so far is in the file, as without blocks
            throw;
        }
        if (last) break;
    }
    WriteBlock(buffer, at);
    ShowProgress(label, processed, total);
    if (sink_ != nullptr) sink_->Progress(label, 101);
    const uint64_t written = GetFilePosition(destination_) - start;
    if (processed != total || written != total) Fail(kNoSystemError, COrvoEncryptCodes::kWrite);
}

uint8_t* COrvoEncrypt::BufferOf(size_t size) {
    if (bufferSize_ < size) {
        buffer_.reset(new uint8_t[size]);  // default-initialised: not zeroed
        bufferSize_ = size;
    }
    return buffer_.get();
}

void COrvoEncrypt::WriteBlock(const uint8_t* data, size_t size) {
    size_t put = 0;
    platform::Status s = destination_.Write(data, size, &put);
    if (!s || put != size) Fail(s.ok() ? platform::Status::FromError(EIO) : s, COrvoEncryptCodes::kWrite);
}

void COrvoEncrypt::ShowProgress(const char* label, uint64_t processed, uint64_t total) {
    if (sink_ == nullptr) return;
    // 64-bit arithmetic: processed * 100 overflows 32 bits from 43 MB on. An empty source is done.
    uint64_t percent = total == 0 ? 100 : processed * 100 / total;
    sink_->Progress(label, static_cast<int>(percent > 100 ? 100 : percent));
}

uint64_t COrvoEncrypt::GetFilePosition(const platform::File& file) {
    if (!file.IsOpen()) Fail(platform::Status::FromError(EBADF), COrvoEncryptCodes::kBadFile);
    uint64_t position = 0;
    platform::Status s = file.Position(&position);
    if (!s) Fail(s, COrvoEncryptCodes::kPosition);
    return position;
}

uint64_t COrvoEncrypt::GetFileSize(const platform::File& file) {
    if (!file.IsOpen()) Fail(platform::Status::FromError(EBADF), COrvoEncryptCodes::kBadFile);
    uint64_t size = 0;
    platform::Status s = file.Size(&size);
    if (!s) Fail(s, COrvoEncryptCodes::kSize);
    return size;
}
