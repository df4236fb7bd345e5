/*
 * Checks COrvoEncrypt's file and memory encryption against an independent RC4 reference. In
 * password mode the output must equal reference::Rc4 under reference::PasswordKey byte for byte;
 * generated-key mode (a null password) writes a header before the cipher and is checked by round
 * trip. A RecordingSink records each progress call and can abort after a set count, which lets the
 * tests pin the percent sequence, the 1000-byte chunk granularity and exactly what an abort leaves
 * on disk. Failures are checked by the code CodeOf returns, the message text and GetLastError's
 * errno value.
 */
#include "backupset/COrvoEncrypt.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "ExceptionCode.h"
#include "RecordingSink.h"
#include "ReferenceCipher.h"
#include "TempFolder.h"
#include "program/LKMessageBases.h"

namespace {

const char* const kPassword = "F00123456789";

// Deterministic bytes of the given length.
std::string Bytes(size_t length) {
    std::string out(length, '\0');
    // The seed is fixed, so Bytes(n) is always the first n bytes of any longer call; tests take
    // prefixes of one long string and compare them with shorter calls.
    uint32_t x = 12345;
    for (char& c : out) {
        x = x * 1103515245 + 12345;
        // Keeps bits 16 to 23 of the 32-bit state as the byte.
        c = static_cast<char>(x >> 16);
    }
    return out;
}

class COrvoEncryptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitMessageBases();
        // Points XDG_CONFIG_HOME at a new temporary folder for each test, so nothing under that
        // variable carries over between tests; TearDown unsets it.
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

    // Every test builds its objects with the same provider and arguments; only the optional
    // progress sink differs.
    COrvoEncrypt Make(COutputSink* sink = nullptr) {
        return COrvoEncrypt(sink, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
    }

    TempFolder dir_;
    TempFolder config_;
};

TEST_F(COrvoEncryptTest, PasswordModeMatchesTheReferenceAroundTheChunkSize) {
    // The lengths sit around one and two 1000-byte chunks. 0 checks an empty file, and 300007
    // spans many chunks and ends in a partial one.
    const size_t lengths[] = {0, 1, 999, 1000, 1001, 1999, 2000, 2001, 300007};
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        std::string plain = Bytes(length);
        TempFolder::Write(dir_ / "plain", plain);
        COrvoEncrypt encrypt = Make();
        // The same object encrypts and then decrypts, so its state after one file must not disturb
        // the next.
        encrypt.EncryptFile((dir_ / "plain").c_str(), (dir_ / "enc").c_str(), kPassword);
        std::string cipher = TempFolder::Read(dir_ / "enc");
        ASSERT_EQ(cipher, reference::Rc4(reference::PasswordKey(kPassword), plain));
        encrypt.DecryptFile((dir_ / "enc").c_str(), (dir_ / "dec").c_str(), kPassword);
        EXPECT_EQ(TempFolder::Read(dir_ / "dec"), plain);
    }
}

// The files are read and written in blocks of whole chunks; the bytes, the progress (one call per
// 1000-byte chunk) and the bytes on disk after an abort stay those of 1000-byte reads and writes.
TEST_F(COrvoEncryptTest, BlocksChangeNeitherBytesNorProgressNorWhatAnAbortLeaves) {
    const size_t block = COrvoEncrypt::kBlock;
    // The lengths sit around the kBlock read and write boundary, on top of the chunk boundaries
    // covered above.
    const size_t lengths[] = {block - 1, block, block + 1, 2 * block + 1500};
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        std::string plain = Bytes(length);
        TempFolder::Write(dir_ / "plain", plain);
        RecordingSink sink;
        Make(&sink).EncryptFile((dir_ / "plain").c_str(), (dir_ / "enc").c_str(), kPassword);
        // Comparing with == inside ASSERT_TRUE keeps a failure from printing both strings, which
        // can run to megabytes here.
        ASSERT_TRUE(TempFolder::Read(dir_ / "enc") ==
                    reference::Rc4(reference::PasswordKey(kPassword), plain));
        // The number of chunks is length / 1000 rounded up. For example, 2500 bytes gives 2 + 1 =
        // 3 chunks and so 4 progress calls, the last being the 101 that closes the line.
        const size_t chunks = length / 1000 + (length % 1000 != 0 ? 1 : 0);
        EXPECT_EQ(sink.progress.size(), chunks + 1);
        EXPECT_EQ(sink.progress.back().second, 101);
    }
    struct Row {
        const char* name;
        int abortAfter;  // chunks
    };
    // Row names put 1024 chunks at the end of the first block. The rows abort on either side of
    // that boundary and once in the middle of a later block.
    const Row rows[] = {{"last chunk of the first block", 1024},
                        {"first chunk of the second block", 1025},
                        {"inside the third block", 2 * 1024 + 7}};
    std::string plain = Bytes(3 * block);
    TempFolder::Write(dir_ / "plain", plain);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingSink sink;
        sink.abortAfter = row.abortAfter;
        // Code 13 is the user-abort code, whose message AbortAfterAChunkLeavesThePartialFile
        // checks.
        EXPECT_EQ(CodeOf<COrvoEncryptException>([&] {
                      Make(&sink).EncryptFile((dir_ / "plain").c_str(), (dir_ / "enc").c_str(), kPassword);
                  }),
                  13);
        // For example, an abort after 1025 chunks must leave exactly 1,025,000 bytes, equal to the
        // reference cipher of the first 1,025,000 plain bytes. So every chunk encrypted before the
        // abort is on disk, and nothing after it.
        const size_t done = static_cast<size_t>(row.abortAfter) * 1000;
        const std::string written = TempFolder::Read(dir_ / "enc");
        EXPECT_EQ(written.size(), done);
        EXPECT_TRUE(written == reference::Rc4(reference::PasswordKey(kPassword), plain.substr(0, done)));
    }
}

// One object keeps its buffer from file to file, grown for a longer file and never cleared: each
// file, longer or shorter than the one before, holds the encryption of its own bytes alone, and
// decrypts back to them.
TEST_F(COrvoEncryptTest, OneObjectEncryptsAndDecryptsFilesOfEverySizeInTurn) {
    const size_t block = COrvoEncrypt::kBlock;
    // The first length is the largest, so the buffer grows to its full size at once. Every shorter
    // file after it would show stale bytes if the output ran past that file's own length.
    const size_t lengths[] = {2 * block + 1500, 1, 0, 1999, block - 1, 2001, block + 1, 999, 1000};
    COrvoEncrypt crypt = Make();
    char mark = 0;
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        std::string plain = Bytes(length);
        ++mark;
        // Each file is XORed with a different mark. Without it, a shorter Bytes(n) is a prefix of
        // the longer one before it, so stale buffer contents could match by chance.
        for (char& c : plain) c ^= mark;  // no file's bytes are another's
        TempFolder::Write(dir_ / "plain", plain);
        crypt.EncryptFile((dir_ / "plain").c_str(), (dir_ / "enc").c_str(), kPassword);
        ASSERT_TRUE(TempFolder::Read(dir_ / "enc") ==
                    reference::Rc4(reference::PasswordKey(kPassword), plain));
        crypt.DecryptFile((dir_ / "enc").c_str(), (dir_ / "dec").c_str(), kPassword);
        ASSERT_TRUE(TempFolder::Read(dir_ / "dec") == plain);
    }
}

// Memory in pieces, of any sizes and across block boundaries, gives the file EncryptFile makes of
// the pieces joined, with the same progress.
TEST_F(COrvoEncryptTest, MemoryEncryptsAsTheFileOfItsPiecesJoined) {
    const size_t block = COrvoEncrypt::kBlock;
    const std::string bytes = Bytes(2 * block + 777);
    struct Row {
        const char* name;
        std::vector<size_t> sizes;
    };
    // Covers no pieces at all, empty pieces, pieces smaller than a chunk, pieces straddling each
    // block boundary and one piece covering several blocks.
    const Row rows[] = {
        {"nothing", {}},
        {"one empty piece", {0}},
        {"small pieces and empty ones", {1, 0, 999, 1000, 0, 1}},
        {"a piece across each block boundary", {block - 10, 20, block - 20, 787}},
        {"one piece of several blocks", {2 * block + 777}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string_view> pieces;
        size_t at = 0;
        for (size_t size : row.sizes) {
            // The pieces are consecutive views into bytes, so at ends as their total length and
            // the plain file holds exactly the pieces joined.
            pieces.emplace_back(bytes.data() + at, size);
            at += size;
        }
        TempFolder::Write(dir_ / "plain", bytes.substr(0, at));
        RecordingSink fromFile;
        Make(&fromFile).EncryptFile((dir_ / "plain").c_str(), (dir_ / "file.enc").c_str(), kPassword);
        RecordingSink fromMemory;
        Make(&fromMemory).EncryptMemory(pieces, (dir_ / "memory.enc").c_str(), kPassword);
        const std::string fromDisk = TempFolder::Read(dir_ / "file.enc");
        EXPECT_EQ(fromDisk.size(), at);
        EXPECT_TRUE(TempFolder::Read(dir_ / "memory.enc") == fromDisk);
        // Memory encryption must report the same per-chunk progress calls as the file path, not
        // only produce the same bytes.
        EXPECT_EQ(fromMemory.progress, fromFile.progress);
    }
    // Written over a longer file, the file holds the new bytes only.
    TempFolder::Write(dir_ / "plain", "short");
    Make().EncryptFile((dir_ / "plain").c_str(), (dir_ / "file.enc").c_str(), kPassword);
    // memory.enc already holds a longer encryption from the rows above. The new file must be cut
    // to the five new bytes, not overwritten only at its start.
    Make().EncryptMemory({"short"}, (dir_ / "memory.enc").c_str(), kPassword);
    EXPECT_EQ(TempFolder::Read(dir_ / "memory.enc"), TempFolder::Read(dir_ / "file.enc"));
}

// One object rewriting a file as it grows, shrinks, changes password or alternates with files: every
// write is the file a fresh object makes of the same bytes.
TEST_F(COrvoEncryptTest, MemoryRewrittenByOneObjectIsAlwaysTheFreshEncryption) {
    const std::string bytes = Bytes(3 * COrvoEncrypt::kBlock + 5);
    struct Step {
        size_t size;
        const char* password;
    };
    // Sizes grow and shrink across block boundaries, one step uses another password, and the last
    // step is empty.
    const Step steps[] = {{10, kPassword},
                          {2500, kPassword},
                          {2 * COrvoEncrypt::kBlock + 3, kPassword},
                          {100, kPassword},
                          {3 * COrvoEncrypt::kBlock + 5, kPassword},
                          {3000, "another"},
                          {4000, kPassword},
                          {0, kPassword}};
    COrvoEncrypt rewriter = Make();
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.size) + " " + step.password);
        const std::string_view piece(bytes.data(), step.size);
        // The input is split at size / 3. For example, 2500 gives pieces of 833 and 1667 bytes,
        // and size 0 gives two empty pieces.
        rewriter.EncryptMemory({piece.substr(0, step.size / 3), piece.substr(step.size / 3)},
                               (dir_ / "rewritten.enc").c_str(), step.password);
        // A new object for each step gives the reference that the reused object's output must
        // match.
        Make().EncryptMemory({piece}, (dir_ / "fresh.enc").c_str(), step.password);
        EXPECT_TRUE(TempFolder::Read(dir_ / "rewritten.enc") == TempFolder::Read(dir_ / "fresh.enc"));
        TempFolder::Write(dir_ / "plain", std::string(piece));
        // The same object then encrypts a file between memory writes, and its output must also
        // match the fresh encryption.
        rewriter.EncryptFile((dir_ / "plain").c_str(), (dir_ / "file.enc").c_str(), step.password);
        EXPECT_TRUE(TempFolder::Read(dir_ / "file.enc") == TempFolder::Read(dir_ / "fresh.enc"));
    }
}

TEST_F(COrvoEncryptTest, MemoryInGeneratedKeyModeAndItsFailures) {
    const std::string plain = Bytes(2500);
    COrvoEncrypt encrypt = Make();
    // A null password selects generated-key mode, and the key needed to decrypt must travel in the
    // file.
    encrypt.EncryptMemory({std::string_view(plain).substr(0, 1200), std::string_view(plain).substr(1200)},
                          (dir_ / "enc").c_str(), nullptr);
    encrypt.DecryptFile((dir_ / "enc").c_str(), (dir_ / "dec").c_str(), nullptr);
    EXPECT_EQ(TempFolder::Read(dir_ / "dec"), plain);

    std::string text;
    const std::string nowhere = dir_ / "no/folder/enc";
    // Code 3 is a destination that cannot be created; here its parent folder does not exist.
    EXPECT_EQ(CodeOf<COrvoEncryptException>(
                  [&] { encrypt.EncryptMemory({plain}, nowhere.c_str(), kPassword); }, &text),
              3);
    EXPECT_EQ(text, "Encrypt Error: Failed to create the destination file " + nowhere +
                        ".\r\n\tNo such file or directory.");
    RecordingSink sink;
    // An abort after two chunks leaves their 2000 bytes in the file.
    sink.abortAfter = 2;
    EXPECT_EQ(CodeOf<COrvoEncryptException>(
                  [&] { Make(&sink).EncryptMemory({plain}, (dir_ / "enc").c_str(), kPassword); }),
              13);
    EXPECT_EQ(TempFolder::Read(dir_ / "enc").size(), 2000u);
    // Runs only where /dev/full can be opened. Writing there fails with ENOSPC and code 11.
    if (std::ofstream("/dev/full").good()) {
        EXPECT_EQ(
            CodeOf<COrvoEncryptException>([&] { encrypt.EncryptMemory({plain}, "/dev/full", kPassword); }),
            11);
        EXPECT_EQ(encrypt.GetLastError(), static_cast<uint32_t>(ENOSPC));
    }
}

TEST_F(COrvoEncryptTest, KnownAnswerConstant) {
    // RC4 under MD5("secret")[0..5) + 11 zero bytes, computed apart from this code (Python's
    // hashlib and a few lines of RC4).
    EXPECT_EQ(reference::Hex(reference::PasswordKey("secret")), "5ebe2294ec0000000000000000000000");
    // Eight zero bytes make the cipher equal to the first eight bytes of the RC4 key stream, since
    // XOR with zero changes nothing.
    TempFolder::Write(dir_ / "plain", std::string(8, '\0'));
    Make().EncryptFile((dir_ / "plain").c_str(), (dir_ / "enc").c_str(), "secret");
    std::string cipher = TempFolder::Read(dir_ / "enc");
    EXPECT_EQ(reference::Hex({cipher.begin(), cipher.end()}), "0fca62fa07da22aa");
}

TEST_F(COrvoEncryptTest, ProgressEndsAt100AndThenClosesTheLine) {
    struct Row {
        size_t length;
        std::vector<int> percents;
    };
    // Each percent is the share of bytes done so far. For example, 2500 bytes in chunks of 1000,
    // 1000 and 500 gives 40, 80 and 100, then 101; an empty file still reports 100 and 101.
    const Row rows[] = {{0, {100, 101}}, {2000, {50, 100, 101}}, {2500, {40, 80, 100, 101}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        TempFolder::Write(dir_ / "plain", Bytes(row.length));
        RecordingSink sink;
        Make(&sink).EncryptFile((dir_ / "plain").c_str(), (dir_ / "enc").c_str(), kPassword);
        EXPECT_EQ(sink.Percents(), row.percents);
        EXPECT_EQ(sink.progress.front().first, "Encrypting ");
        // Cleared so that front() is the first call of the decryption.
        sink.progress.clear();
        Make(&sink).DecryptFile((dir_ / "enc").c_str(), (dir_ / "dec").c_str(), kPassword);
        EXPECT_EQ(sink.progress.front().first, "Decrypting ");
    }
}

// A file whose last block cannot be written never showed 100%.
TEST_F(COrvoEncryptTest, HundredPercentIsShownOnlyOnceTheLastBlockIsWritten) {
    TempFolder::Write(dir_ / "plain", Bytes(2000));
    RecordingSink sink;
    EXPECT_NE(CodeOf<COrvoEncryptException>(
                  [&] { Make(&sink).EncryptFile((dir_ / "plain").c_str(), "/dev/full", kPassword); }),
              0);
    // Only the first chunk's 50 is recorded: the block write to /dev/full fails before the second
    // chunk's 100 could be shown.
    EXPECT_EQ(sink.Percents(), std::vector<int>{50});
}

// Of 5000 bytes, an abort after one chunk must leave exactly that chunk's 1000 bytes in the file.
TEST_F(COrvoEncryptTest, AbortAfterAChunkLeavesThePartialFile) {
    TempFolder::Write(dir_ / "plain", Bytes(5000));
    RecordingSink sink;
    sink.abortAfter = 1;
    std::string text;
    EXPECT_EQ(
        CodeOf<COrvoEncryptException>(
            [&] { Make(&sink).EncryptFile((dir_ / "plain").c_str(), (dir_ / "enc").c_str(), kPassword); },
            &text),
        13);
    EXPECT_EQ(text, "Encrypt Error: User aborted.");
    EXPECT_EQ(TempFolder::Read(dir_ / "enc").size(), 1000u);
}

// Bytes decrypted in memory piece after piece, whatever the pieces' sizes, are those of the one
// stream DecryptFile decrypts; the abort is asked after every chunk.
TEST_F(COrvoEncryptTest, MemoryDecryptionGoesOnFromPieceToPiece) {
    const std::string plain = Bytes(300007);
    const std::string cipher = reference::Rc4(reference::PasswordKey(kPassword), plain);
    COrvoEncrypt decrypt = Make();
    // A MemoryDecryption keeps the cipher state between Next calls and decrypts each piece in
    // place.
    COrvoEncrypt::MemoryDecryption decryption = decrypt.DecryptMemory(kPassword);
    std::string bytes = cipher;
    // The cuts give pieces of 1, 998, 1001, 1, 147999 and the rest, which cross chunk boundaries
    // at odd offsets.
    const size_t cuts[] = {0, 1, 999, 2000, 2001, 150000, bytes.size()};
    for (size_t i = 1; i < std::size(cuts); ++i) decryption.Next(&bytes[cuts[i - 1]], cuts[i] - cuts[i - 1]);
    EXPECT_EQ(bytes, plain);

    RecordingSink sink;
    // With abortAfter 0 the abort is raised at the first check, which comes after the first chunk.
    // So the first kChunk bytes are decrypted and the rest stay cipher.
    sink.abortAfter = 0;  // aborted from the start
    COrvoEncrypt asking = Make(&sink);
    COrvoEncrypt::MemoryDecryption aborted = asking.DecryptMemory(kPassword);
    bytes = cipher;
    std::string text;
    EXPECT_EQ(CodeOf<COrvoEncryptException>([&] { aborted.Next(&bytes[0], bytes.size()); }, &text), 13);
    EXPECT_EQ(text, "Encrypt Error: User aborted.");
    EXPECT_EQ(bytes.substr(0, COrvoEncrypt::kChunk), plain.substr(0, COrvoEncrypt::kChunk));
    EXPECT_EQ(bytes.substr(COrvoEncrypt::kChunk), cipher.substr(COrvoEncrypt::kChunk));  // none after
}

TEST_F(COrvoEncryptTest, GeneratedKeyRoundTrip) {
    std::string plain = Bytes(4321);
    TempFolder::Write(dir_ / "plain", plain);
    COrvoEncrypt encrypt = Make();
    encrypt.EncryptFile((dir_ / "plain").c_str(), (dir_ / "enc").c_str(), nullptr);
    std::string file = TempFolder::Read(dir_ / "enc");
    ASSERT_GT(file.size(), 4u);
    // Builds the blob length from the first two file bytes, low byte first. The file must then be
    // the 4-byte header, that many blob bytes and a cipher as long as the plain text.
    uint32_t blob = static_cast<uint8_t>(file[0]) | static_cast<uint8_t>(file[1]) << 8;
    EXPECT_EQ(file.size(), 4 + blob + plain.size());
    EXPECT_EQ(file.substr(4, 2), std::string("\x01\x02", 2));  // simple blob, version 2
    // A fresh object decrypts, so the key must come from the file alone.
    Make().DecryptFile((dir_ / "enc").c_str(), (dir_ / "dec").c_str(), nullptr);
    EXPECT_EQ(TempFolder::Read(dir_ / "dec"), plain);
}

TEST_F(COrvoEncryptTest, DamagedHeadersFailToReadOrImport) {
    // Damaged headers that cannot be read fail with code 8; headers that are read but cannot be
    // imported fail with 12.
    TempFolder::Write(dir_ / "short", "\x10\x01");
    EXPECT_EQ(CodeOf<COrvoEncryptException>(
                  [&] { Make().DecryptFile((dir_ / "short").c_str(), (dir_ / "dec").c_str(), nullptr); }),
              8);
    TempFolder::Write(dir_ / "huge", std::string("\xff\xff\xff\x7f", 4) + "x");
    EXPECT_EQ(CodeOf<COrvoEncryptException>(
                  [&] { Make().DecryptFile((dir_ / "huge").c_str(), (dir_ / "dec").c_str(), nullptr); }),
              8);
    TempFolder::Write(dir_ / "oversized", std::string("\x01\x00\x01\x00", 4) + std::string(65537, 'x'));
    EXPECT_EQ(CodeOf<COrvoEncryptException>(
                  [&] { Make().DecryptFile((dir_ / "oversized").c_str(), (dir_ / "dec").c_str(), nullptr); }),
              12);
    TempFolder::Write(dir_ / "truncated", std::string("\x0c\x01\0\0", 4) + "abc");
    EXPECT_EQ(CodeOf<COrvoEncryptException>(
                  [&] { Make().DecryptFile((dir_ / "truncated").c_str(), (dir_ / "dec").c_str(), nullptr); }),
              8);
    TempFolder::Write(dir_ / "plain", Bytes(3000));
    Make().EncryptFile((dir_ / "plain").c_str(), (dir_ / "pw").c_str(), kPassword);
    std::string file = TempFolder::Read(dir_ / "pw");
    // A password-mode file with a 4-byte header placed in front is decrypted in generated-key
    // mode, and its bytes fail to import with 12.
    TempFolder::Write(dir_ / "pw", std::string("\x0c\x00\x00\x00", 4) + file);
    EXPECT_EQ(CodeOf<COrvoEncryptException>(
                  [&] { Make().DecryptFile((dir_ / "pw").c_str(), (dir_ / "dec").c_str(), nullptr); }),
              12);
}

TEST_F(COrvoEncryptTest, FileFailuresCarryPathAndSystemText) {
    COrvoEncrypt encrypt = Make();
    std::string text;
    std::string missing = dir_ / "missing";
    EXPECT_EQ(CodeOf<COrvoEncryptException>(
                  [&] { encrypt.EncryptFile(missing.c_str(), (dir_ / "enc").c_str(), kPassword); }, &text),
              2);
    EXPECT_EQ(text, "Encrypt Error: Failed to open the source file " + missing +
                        ".\r\n\tNo such file or directory.");
    EXPECT_EQ(encrypt.GetLastError(), static_cast<uint32_t>(ENOENT));
    // A failed source open must not leave a destination file behind.
    EXPECT_FALSE(std::ifstream(dir_ / "enc").good());

    TempFolder::Write(dir_ / "plain", Bytes(10));
    std::string nowhere = dir_ / "no/folder/enc";
    EXPECT_EQ(CodeOf<COrvoEncryptException>(
                  [&] { encrypt.EncryptFile((dir_ / "plain").c_str(), nowhere.c_str(), kPassword); }, &text),
              3);
    EXPECT_NE(text.find(nowhere), std::string::npos);

    // A destination that is the source itself (a track named "x.enc" encrypts "01_x.enc" onto
    // itself) fails before the source is emptied, under any name of the file.
    setenv("LODKIT_DRIVE_T", dir_.path().c_str(), 1);
    for (const std::string& destination : {dir_ / "plain", std::string("T:\\plain")}) {
        SCOPED_TRACE(destination);
        EXPECT_EQ(CodeOf<COrvoEncryptException>(
                      [&] { encrypt.EncryptFile((dir_ / "plain").c_str(), destination.c_str(), kPassword); },
                      &text),
                  3);
        EXPECT_EQ(text, "Encrypt Error: Failed to create the destination file " + destination +
                            ".\r\n\tThe destination file is the source file.");
        // The source keeps its ten bytes, so the check happens before the destination is opened
        // for writing.
        EXPECT_EQ(TempFolder::Read(dir_ / "plain"), Bytes(10));
    }
    unsetenv("LODKIT_DRIVE_T");

    // The Q: drive has no variable set here, so the open fails with code 2 and the message names
    // the variable to set.
    EXPECT_EQ(CodeOf<COrvoEncryptException>(
                  [&] { encrypt.EncryptFile("Q:\\plain", (dir_ / "enc").c_str(), kPassword); }, &text),
              2);
    EXPECT_NE(text.find("LODKIT_DRIVE_Q"), std::string::npos) << text;
}

TEST_F(COrvoEncryptTest, ReadFailureOfTheSource) {
    // Reading this process's memory file at offset 0 fails with EIO.
    std::string text;
    COrvoEncrypt encrypt = Make();
    int code = CodeOf<COrvoEncryptException>(
        [&] { encrypt.EncryptFile("/proc/self/mem", (dir_ / "enc").c_str(), kPassword); }, &text);
    // Code 2 means /proc/self/mem could not be opened at all, so the read failure this test needs
    // cannot occur.
    if (code == 2) GTEST_SKIP() << "no /proc/self/mem";
    EXPECT_EQ(code, 8);
    EXPECT_EQ(encrypt.GetLastError(), static_cast<uint32_t>(EIO));
    EXPECT_EQ(text, "Encrypt Error: Failed to read from source.\r\n\tInput/output error.");
}

TEST_F(COrvoEncryptTest, FullDiskFailsTheWrite) {
    TempFolder::Write(dir_ / "plain", Bytes(100000));
    std::ofstream probe("/dev/full");
    if (!probe.good()) GTEST_SKIP() << "no /dev/full";
    std::string text;
    COrvoEncrypt encrypt = Make();
    // 100000 bytes to /dev/full fails with code 11 and errno ENOSPC.
    EXPECT_EQ(CodeOf<COrvoEncryptException>(
                  [&] { encrypt.EncryptFile((dir_ / "plain").c_str(), "/dev/full", kPassword); }, &text),
              11);
    EXPECT_EQ(encrypt.GetLastError(), static_cast<uint32_t>(ENOSPC));
    EXPECT_NE(text.find("Failed to write to destination."), std::string::npos);
}

TEST_F(COrvoEncryptTest, UnknownProviderFailsToInitialise) {
    std::string text;
    // A provider name COrvoEncrypt does not know fails in the constructor with code 1.
    EXPECT_EQ(CodeOf<COrvoEncryptException>(
                  [&] { COrvoEncrypt(nullptr, nullptr, "Some Other Provider", 1, 0); }, &text),
              1);
    EXPECT_EQ(text.rfind("Encrypt Error: Failed to initialize the Encryption API.\r\n\t", 0), 0u) << text;
}

}  // namespace
