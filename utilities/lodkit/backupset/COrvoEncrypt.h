// Encrypts and decrypts whole files with RC4 through the platform's crypto provider. Password
// mode (the one the commands use): the output is the RC4 encryption of the source, as long as
// it, with the key of the password. Generated-key mode (no password): a 4-byte little-endian
// blob size, the session key blob under the key container's exchange key, then the data.
// Work goes in 1000-byte chunks with progress and an abort check (CAbortToken's rule) after each; the files
// are read and written in blocks of whole chunks (about 1 MB, less for a shorter file), so the system calls
// do not set the pace. The block's buffer is kept from call to call. Owns its provider and, during a call,
// both files. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CryptoProvider.h"
#include "File.h"
#include "Rc4Key.h"
#include "backupset/COrvoEncryptException.h"
#include "output/CAbortToken.h"
#include "output/COutputSink.h"

class COrvoEncrypt {
  public:
    // The provider every caller names, and its type (RSA full).
    static constexpr const char* kBaseProvider = platform::CryptoProvider::kBaseProvider;
    static constexpr uint32_t kRsaFull = platform::CryptoProvider::kRsaFull;
    // The size of one chunk: the unit of the keystream calls, the progress and the abort check.
    static constexpr size_t kChunk = 1000;
    // The largest read or write of a file: whole chunks, about 1 MB.
    static constexpr size_t kBlock = 1024 * kChunk;

    // Acquires the provider. sink may be null (no progress, no abort check); otherwise it must
    // outlive this object. Throws COrvoEncryptException 1.
    COrvoEncrypt(COutputSink* sink, const char* container, const char* provider, uint32_t providerType,
                 uint32_t flags);
    virtual ~COrvoEncrypt();
    COrvoEncrypt(const COrvoEncrypt&) = delete;
    COrvoEncrypt& operator=(const COrvoEncrypt&) = delete;

    // Encrypts source into destination (replaced). password null: generated-key mode.
    // Throws COrvoEncryptException; a partly written destination stays.
    void EncryptFile(const char* source, const char* destination, const char* password);
    // EncryptFile of a source the caller has opened, read from its current position; the file is
    // taken over and closed.
    void EncryptFile(platform::File source, const char* destination, const char* password);
    // Decrypts source into destination (replaced; readable by its owner only). password null: the
    // key comes from the header. Only as much of the source is read as it held when the call
    // measured it.
    void DecryptFile(const char* source, const char* destination, const char* password);
    // DecryptFile of a source the caller has opened, read from its current position; the file is
    // taken over and closed.
    void DecryptFile(platform::File source, const char* destination, const char* password);
    // As above, into destination, a file the caller has opened for writing (a file with no name):
    // written from its current position, and still open and the caller's afterwards, also after a
    // failure (then written as far as it got).
    void DecryptFile(platform::File source, platform::File& destination, const char* password);
    // A decryption in memory of one stream of bytes, given piece after piece: Next decrypts the
    // next size bytes in place, as DecryptFile decrypts those bytes of a file holding the pieces one
    // after another, the abort checked after every chunk (13); no progress is shown. Borrows its
    // COrvoEncrypt, which must outlive it.
    class MemoryDecryption {
      public:
        MemoryDecryption(MemoryDecryption&&) noexcept;
        ~MemoryDecryption();
        void Next(char* data, size_t size);

      private:
        friend class COrvoEncrypt;
        MemoryDecryption(const COrvoEncrypt& owner, std::unique_ptr<platform::Rc4Key> key);

        const COrvoEncrypt* owner_;
        std::unique_ptr<platform::Rc4Key> key_;
    };
    // The decryption in memory with password's key (not null). Throws COrvoEncryptException 1 or 10.
    MemoryDecryption DecryptMemory(const char* password);
    // Encrypts the bytes of pieces, one after another, into destination: exactly the file
    // EncryptFile makes of a source holding those bytes, with the same progress and abort checks,
    // without the source on disk. An existing destination is written over in place and then cut
    // to length, so rewriting a file reuses its disk blocks. The pieces must stay unchanged during
    // the call. Throws COrvoEncryptException as EncryptFile; a partly written destination stays.
    // With a password, the keystream made so far is kept for the next call with the same password
    // and grown as far as it needs, so rewriting a growing file costs no keystream twice.
    void EncryptMemory(const std::vector<std::string_view>& pieces, const char* destination,
                       const char* password);

    // The system error number of the last failing call; 0 from the start of each operation.
    uint32_t GetLastError() const { return lastError_; }

  private:
    // Fills a buffer with up to size bytes of the source; *got is less than size only at its end.
    using Reader = std::function<platform::Status(uint8_t* buffer, size_t size, size_t* got)>;
    // Encrypts or decrypts size bytes in place, continuing one stream from call to call.
    using Cipher = std::function<void(uint8_t* data, size_t size)>;
    // The keystream of one password from its first byte, as far as it was needed.
    struct Keystream {
        std::string password;
        std::unique_ptr<platform::Rc4Key> key;  // positioned after bytes
        std::vector<uint8_t> bytes;
        ~Keystream();
    };

    // Opens both files with open, then transforms the source into the destination; closes both,
    // except that a destination goes back to *keep when keep is not null.
    void Run(const std::function<void()>& open, const char* password, bool encrypt,
             platform::File* keep = nullptr);
    // Run with source, opened by the caller, and destination opened here.
    void RunOpened(platform::File source, const char* destination, const char* password, bool encrypt);
    void OpenFiles(const char* source, const char* destination, bool encrypt);
    void OpenDestination(const char* destination, bool encrypt);
    void CloseFiles();
    void CutToWritten();
    std::unique_ptr<platform::Rc4Key> DeriveKey(const char* password);
    std::unique_ptr<platform::Rc4Key> MakeKey(const char* password, bool encrypt);
    void WriteSessionKey(const platform::Rc4Key& key);
    std::unique_ptr<platform::Rc4Key> ReadSessionKey();
    void Transform(platform::Rc4Key* key, bool encrypt, const Reader& read, uint64_t total);
    void Transform(const Cipher& cipher, bool encrypt, const Reader& read, uint64_t total);
    // Transform's buffer, at least size bytes: kept from call to call and grown when a call needs
    // more, never zeroed (Transform reads into it before it uses a byte).
    uint8_t* BufferOf(size_t size);
    // The first size bytes of password's keystream.
    const uint8_t* KeystreamOf(const char* password, size_t size);
    void WriteBlock(const uint8_t* data, size_t size);
    uint64_t GetFilePosition(const platform::File& file);
    uint64_t GetFileSize(const platform::File& file);
    void ShowProgress(const char* label, uint64_t processed, uint64_t total);
    // The encryption's rule for the user's abort: throws COrvoEncryptException 13 when the user has
    // aborted.
    void CheckAbort_() const;
    // Records s's error number and throws code with s's text appended.
    template <typename... Inserts>
    [[noreturn]] void Fail(const platform::Status& s, int code, const Inserts&... inserts);

    uint32_t lastError_ = 0;                              // the last failing call's error number
    bool ready_ = false;                                  // whether the provider was acquired
    std::unique_ptr<platform::CryptoProvider> provider_;  // held for the object's life
    COutputSink* sink_;                                   // progress; may be null; not owned
    CAbortToken abort_;                                   // the sink's abort; never, without one
    platform::File source_;                               // open during a call
    platform::File destination_;                          // open during a call
    Keystream keystream_;                                 // of EncryptMemory's last password
    std::unique_ptr<uint8_t[]> buffer_;                   // Transform's blocks
    size_t bufferSize_ = 0;                               // the bytes of buffer_
};
