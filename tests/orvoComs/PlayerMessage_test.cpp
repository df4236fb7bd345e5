/*
 * Tests the wire form of the player protocol's messages. Each message type is serialised into a
 * buffer and compared byte for byte with the WireBytes builders, except the first byte: that is
 * the sequence number, which is checked against the message's own header instead. Further tests
 * read fields back from a SocketPair to check the string length limit, both genre forms and field
 * order. Others drive exchange() against fed bytes to check which answers fill the reply header,
 * which are thrown, and how much of the stream each consumes.
 */
#include "PlayerMessage.h"

#include <gtest/gtest.h>

#include <vector>

#include "ControlMessages.h"
#include "DebugException.h"
#include "ErrorReply.h"
#include "FileData.h"
#include "FileMessage.h"
#include "GenreTable.h"
#include "MessageWriter.h"
#include "Replies.h"
#include "Requests.h"
#include "SocketError.h"
#include "SocketPair.h"
#include "String.h"
#include "TempFolder.h"
#include "WireBytes.h"

using namespace orvo;
using wire::message;
using wire::str;
using wire::u32;

namespace {

// Serialises into a stack buffer of kMessageBufferSize and checks that the length serialise
// returns equals what the writer holds. A message that miscounts its own size therefore fails
// here, before its bytes are compared.
std::string encode(PlayerMessage& m) {
    char buffer[kMessageBufferSize];
    MessageWriter out(buffer, sizeof buffer);
    const uint32_t n = m.serialise(out);
    EXPECT_EQ(n, out.size());
    return std::string(out.data(), out.size());
}

// build is a factory, so each row makes its message inside the loop. Every construction takes the
// next sequence number, so the first byte of expected cannot be known when the table is written.
struct GoldenRow {
    const char* name;
    std::function<std::unique_ptr<PlayerMessage>()> build;
    std::string expected;  // seq byte not compared
};

// Lowers the header revision after construction, so one constructor yields the older wire form;
// the rows pair it with message(..., 1).
std::unique_ptr<PlayerMessage> rev1(std::unique_ptr<PlayerMessage> m) {
    m->header.rev = 1;
    return m;
}

}  // namespace

// The local file holds five bytes, which is why the file message and file size rows that name it
// expect u32(5).
TEST(PlayerMessageGolden, EveryMessageTypeIsWrittenByteExactly) {
    TempFolder dir;
    const std::string local = dir / "track.wav";
    TempFolder::Write(local, "12345");
    const std::vector<GoldenRow> rows = {
        {"ack", [] { return std::make_unique<AckMessage>(); }, message(11)},
        {"bye", [] { return std::make_unique<ByeMessage>(); }, message(12)},
        {"abort", [] { return std::make_unique<AbortMessage>(); }, message(13)},
        {"end changes", [] { return std::make_unique<EndChangesMessage>(); }, message(21)},
        {"free space", [] { return std::make_unique<FreeSpaceRequest>(); }, message(34)},
        {"path free space", [] { return std::make_unique<PathFreeSpaceRequest>("/music"); },
         message(19, str("/music"))},
        {"create album rev 2",
         [] {
             // The constructor takes title, title2, cddbId, artistId, genre, subGenre. Revision 2
             // writes subGenre before genre and the artist id last. Revision 1 replaces both
             // strings with one u32 index: "World" gives 9, while "Unclassifiable" and "rock" both
             // give 0.
             return std::make_unique<CreateAlbumRequest>("Abbey Road", "AR", "7a0b3c09", 77, "Rock", "Brit");
         },
         message(30, str("Abbey Road") + str("AR") + str("7a0b3c09") + str("Brit") + str("Rock") + u32(77))},
        {"create album rev 1 World",
         [] { return rev1(std::make_unique<CreateAlbumRequest>("T", "", "id", 5, "World", "x")); },
         message(30, str("T") + str("") + str("id") + u32(9) + u32(5), 1)},
        {"create album rev 1 Unclassifiable",
         [] { return rev1(std::make_unique<CreateAlbumRequest>("T", "", "id", 5, "Unclassifiable", "")); },
         message(30, str("T") + str("") + str("id") + u32(0) + u32(5), 1)},
        {"create album rev 1 wrong case",
         [] { return rev1(std::make_unique<CreateAlbumRequest>("T", "", "id", 5, "rock", "")); },
         message(30, str("T") + str("") + str("id") + u32(0) + u32(5), 1)},
        {"create artist", [] { return std::make_unique<CreateArtistRequest>("The Beatles", "Beatles"); },
         message(31, str("The Beatles") + str("Beatles"))},
        {"add track",
         [] { return std::make_unique<AddTrackRequest>(12, "Come Together", "", 34, 3, 4096, 259, true); },
         message(32, u32(1) + str("Come Together") + str("") + u32(4096) + u32(12) + u32(3) + u32(259) +
                         u32(34))},
        {"add track no flag",
         [] { return std::make_unique<AddTrackRequest>(1, "a", "b", 2, 0, 0, 0, false); },
         message(32, u32(0) + str("a") + str("b") + u32(0) + u32(1) + u32(0) + u32(0) + u32(2))},
        {"check cddb", [] { return std::make_unique<CheckCddbRequest>("7a0b3c09"); },
         message(35, str("7a0b3c09"))},
        {"check cddb value", [] { return std::make_unique<CheckCddbValueRequest>("ab", 0x01020304); },
         message(36, str("ab") + u32(0x01020304))},
        {"update genre rev 2", [] { return std::make_unique<UpdateGenreRequest>(8, "Jazz", "Bebop"); },
         message(37, str("Bebop") + str("Jazz") + u32(8))},
        {"update genre rev 1", [] { return rev1(std::make_unique<UpdateGenreRequest>(8, "Jazz", "Bebop")); },
         message(37, u32(6) + u32(8), 1)},
        {"track file request", [] { return std::make_unique<TrackFileRequest>(0xDEADBEEF); },
         message(38, u32(0xDEADBEEF))},
        {"lookup info", [] { return std::make_unique<LookupInfoRequest>(4, "cd", 2); },
         message(40, u32(4) + str("cd") + u32(2))},
        {"status request", [] { return std::make_unique<StatusRequest>(7); }, message(41, u32(7))},
        {"cddb id request", [] { return std::make_unique<CddbIdRequest>(99); }, message(42, u32(99))},
        {"error reply", [] { return std::make_unique<ErrorReply>(11, "no such album"); },
         message(27, u32(11) + str("no such album"))},
        {"file message", [] { return std::make_unique<FileMessage>(kFileRequestType, nullptr, "song.wav"); },
         message(2, str("song.wav") + u32(0))},
        {"file message of a local file",
         [local] { return std::make_unique<FileMessage>(kFileMessageType, local.c_str(), nullptr); },
         message(1, str(local) + u32(5))},
        {"file message under a remote name",
         [local] { return std::make_unique<FileMessage>(kFileMessageType, local.c_str(), "remote.wav"); },
         message(1, str("remote.wav") + u32(5))},
        {"file size", [local] { return std::make_unique<FileSizeMessage>(local.c_str()); },
         message(8, u32(5))},
        {"file size of a missing file", [] { return std::make_unique<FileSizeMessage>("/nonexistent/x"); },
         message(8, u32(0))},
        {"file data header", [] { return std::make_unique<FileData>(5); }, message(14, u32(5))},
    };
    // The size is asserted before the contents, so a short encoding stops the row instead of
    // making substr compare unequal lengths.
    for (const GoldenRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto m = row.build();
        const std::string bytes = encode(*m);
        ASSERT_EQ(bytes.size(), row.expected.size());
        // Byte 0 is the sequence number, so it is compared with the message's header rather than
        // with the table.
        EXPECT_EQ(static_cast<uint8_t>(bytes[0]), m->header.seq);
        EXPECT_EQ(bytes.substr(1), row.expected.substr(1));
    }
}

// Ack and Bye draw from one uint8_t counter. If the first Ack takes n, Bye takes n+1 and the 254
// Acks in the loop take n+2 to n+255. The next Ack would take n+256, which wraps to n.
TEST(PlayerMessageGolden, SequenceNumbersFollowOneAnotherAndWrapAfter256) {
    const uint8_t first = AckMessage().header.seq;
    EXPECT_EQ(ByeMessage().header.seq, static_cast<uint8_t>(first + 1));
    // These temporaries are made only to advance the counter.
    for (int i = 0; i < 254; ++i) AckMessage();
    EXPECT_EQ(AckMessage().header.seq, static_cast<uint8_t>(first + 256));  // the 257th repeats the 1st
}

// Two 1100-byte strings with their length prefixes already exceed 2200 bytes. send throws before
// writing anything, so drain finds the socket empty.
TEST(PlayerMessageGolden, AMessageLongerThanTheSendBufferIsRefusedUnsent) {
    SocketPair pair;
    const std::string title(1100, 'a');
    CreateAlbumRequest request(title.c_str(), title.c_str(), "id", 1, "Rock", "");
    EXPECT_THROW(request.send(*pair.socket), DebugException);
    EXPECT_EQ(pair.drain(), "");
}

// A chunk header of length zero is the four header bytes plus the u32 length. send accepts it,
// unlike a chunk with bytes.
TEST(PlayerMessageGolden, FileDataOfLengthZeroSendsEightBytes) {
    SocketPair pair;
    FileData chunk(0);
    chunk.send(*pair.socket);
    EXPECT_EQ(pair.drain().substr(1), message(14, u32(0)).substr(1));
}

// A chunk's bytes follow its head from the sender's own buffer: the head alone is never sent.
TEST(PlayerMessageGolden, FileDataWithBytesIsNotSentAsItsHeadAlone) {
    SocketPair pair;
    FileData chunk(10);
    // A nonzero length sent through send alone throws, and nothing reaches the socket.
    EXPECT_THROW(chunk.send(*pair.socket), DebugException);
    EXPECT_EQ(pair.drain(), "");
}

// String reads a u32 length and then the bytes, accepting at most 1024. For "1025 bytes" the four
// length bytes are consumed before the refusal, so the 1025 body bytes remain. For "zero inside"
// all five bytes are consumed, yet the text ends at the zero byte, giving "ab". Only the trailing
// "!" is left over.
TEST(PlayerMessageRead, StringLimitAndZeroByte) {
    struct Row {
        const char* name;
        std::string bytes;
        bool ok;
        std::string text;
        size_t left;  // bytes left unread afterwards
    };
    const std::string full(1024, 'x');
    const std::vector<Row> rows = {
        {"1024 bytes", str(full) + "!", true, full, 1},
        {"1025 bytes", str(full + "y"), false, "", 1025},
        {"zero inside", u32(5) + std::string("ab\0de", 5) + "!", true, "ab", 1},
        {"empty", u32(0), true, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SocketPair pair;
        pair.feed(row.bytes);
        if (row.ok) {
            EXPECT_EQ(String(*pair.socket).str(), row.text);
        } else {
            try {
                String s(*pair.socket);
                FAIL() << "no exception";
            } catch (const SocketError& error) {
                EXPECT_EQ(error.error(), 22);
                EXPECT_EQ(std::string(error.what()).rfind("\nError:\nstring too big\n", 0), 0u);
            }
        }
        // Closing the peer ends the stream, so the loop below stops at end of stream instead of
        // waiting for more bytes.
        pair.closePeer();
        char rest[2048];
        size_t left = 0;
        for (int got; (got = pair.socket->read(rest, sizeof rest, false)) > 0;)
            left += static_cast<size_t>(got);
        EXPECT_EQ(left, row.left);
    }
}

// A u32(3) id follows every genre field, so a genre read that takes too few or too many bytes
// shows up as a wrong id. Revision 1 maps an index to a genre and a "General ..." sub-genre: 9
// gives World with General Reggae, and 40 gives Unclassifiable. Revision 2 reads the sub-genre
// string first.
TEST(PlayerMessageRead, GenreFieldBothForms) {
    struct Row {
        const char* name;
        uint8_t rev;
        std::string bytes;
        const char* genre;
        const char* subGenre;
    };
    const std::vector<Row> rows = {
        {"rev 1 index 9", 1, u32(9), "World", "General Reggae"},
        {"rev 1 index 40", 1, u32(40), "Unclassifiable", "General Unclassifiable"},
        {"rev 1 index 11", 1, u32(11), "Soundtrack", "General Soundtrack"},
        {"rev 2 strings", 2, str("Bebop") + str("Jazz"), "Jazz", "Bebop"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SocketPair pair;
        pair.feed(row.bytes + u32(3));
        MessageHeader header(kUpdateGenreRequestType, row.rev, 0);
        UpdateGenreRequest got(header, *pair.socket);
        EXPECT_EQ(got.genre, row.genre);
        EXPECT_EQ(got.subGenre, row.subGenre);
        EXPECT_EQ(got.id, 3u);
    }
}

TEST(PlayerMessageRead, RequestsReadBackWhatTheyWrite) {
    // Every field has a value of its own, so two fields read in each other's place are caught.
    SocketPair pair;
    CreateAlbumRequest album("Title", "T2", "cd01", 42, "Folk", "Celtic");
    AddTrackRequest track(5, "n", "n2", 6, 7, 8, 9, true);
    LookupInfoRequest lookup(3, "abc", 1);
    album.send(*pair.socket);
    track.send(*pair.socket);
    lookup.send(*pair.socket);
    // A second pair is fed what the first sent. The three messages are then read in order, each by
    // readHeader followed by its type's reading constructor.
    SocketPair back;
    back.feed(pair.drain());
    const CreateAlbumRequest a(readHeader(*back.socket), *back.socket);
    EXPECT_EQ(a.title, "Title");
    EXPECT_EQ(a.title2, "T2");
    EXPECT_EQ(a.cddbId, "cd01");
    EXPECT_EQ(a.genre, "Folk");
    EXPECT_EQ(a.subGenre, "Celtic");
    // The artist id is written after the genre strings yet comes back in its own field.
    EXPECT_EQ(a.artistId, 42u);
    // The constructor order is albumId, name, name2, artistId, format, size, lengthSeconds, flag.
    // The wire order is flag, name, name2, size, albumId, format, length, artistId, as the golden
    // rows show.
    const AddTrackRequest t(readHeader(*back.socket), *back.socket);
    EXPECT_EQ(t.albumId, 5u);
    EXPECT_EQ(t.name, "n");
    EXPECT_EQ(t.name2, "n2");
    EXPECT_EQ(t.artistId, 6u);
    EXPECT_EQ(t.format, 7u);
    EXPECT_EQ(t.size, 8u);
    EXPECT_EQ(t.lengthSeconds, 9u);
    EXPECT_EQ(t.flag, 1u);
    const LookupInfoRequest l(readHeader(*back.socket), *back.socket);
    EXPECT_EQ(l.albumId, 3u);
    EXPECT_EQ(l.cddbId, "abc");
    EXPECT_EQ(l.flags, 1u);
}

// A type 27 answer is read whole and thrown as DebugException, with its code as error(). Code 0
// leaves the server's text alone. Code 2 appends the system text for errno 2. The "!" still being
// readable afterwards shows that nothing past the reply was consumed.
TEST(PlayerMessageExchange, ErrorReplyIsReadWholeAndThrown) {
    struct Row {
        const char* name;
        uint32_t code;
        std::string expectedWhat;
    };
    const std::vector<Row> rows = {
        {"code 0", 0, "\nError:\nalbum locked\n"},
        {"code 2", 2, "\nError:\nalbum locked\nNo such file or directory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SocketPair pair;
        pair.feed(message(27, u32(row.code) + str("album locked")) + "!");
        MessageHeader reply;
        try {
            EndChangesMessage().exchange(&reply, *pair.socket, kAckMessageType);
            FAIL() << "no exception";
        } catch (const SocketError&) {
            FAIL() << "wrong kind";
        } catch (const DebugException& error) {
            EXPECT_EQ(error.what(), row.expectedWhat);
            EXPECT_EQ(error.error(), static_cast<int>(row.code));
        }
        char rest;
        EXPECT_EQ(pair.socket->read(&rest, 1, false), 1);
        EXPECT_EQ(rest, '!');
    }
}

// An answer of type 20 where 11 was expected throws "Unexpected return" with error 22. Only its
// header is read, so its u32(123) body stays in the stream.
TEST(PlayerMessageExchange, OtherTypeThrowsUnexpectedReturnAfterItsHeader) {
    SocketPair pair;
    pair.feed(message(20, u32(123)));
    MessageHeader reply;
    try {
        EndChangesMessage().exchange(&reply, *pair.socket, kAckMessageType);
        FAIL() << "no exception";
    } catch (const DebugException& error) {
        EXPECT_EQ(std::string(error.what()).rfind("\nError:\nUnexpected return\n", 0), 0u);
        EXPECT_EQ(error.error(), 22);
    }
    EXPECT_EQ(readU32(*pair.socket), 123u);
}

// An answer of the expected type fills the caller's header; seq 9 here comes from the fed bytes.
// The drain shows that the request went out as type 21.
TEST(PlayerMessageExchange, ExpectedAnswerFillsTheHeader) {
    SocketPair pair;
    pair.feed(wire::header(11, 2, 9));
    MessageHeader reply;
    EndChangesMessage().exchange(&reply, *pair.socket, kAckMessageType);
    EXPECT_EQ(reply.seq, 9);
    EXPECT_EQ(reply.type, kAckMessageType);
    EXPECT_EQ(pair.drain().substr(1), message(21).substr(1));
}

TEST(PlayerMessageRead, AClosedConnectionFailsTheHeaderReadWithItsTextAndPrintsNothing) {
    SocketPair pair;
    // Two bytes are only half of a four-byte header, so the read meets the closed connection
    // partway through.
    pair.feed(std::string("\x01\x02", 2));
    pair.closePeer();
    testing::internal::CaptureStderr();
    std::string what;
    try {
        readHeader(*pair.socket);
    } catch (const SocketError& error) {
        what = error.what();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(what.rfind("\nError:\nConnection closed\n", 0), 0u) << what;
}

// 0x20000000 is exactly 512 MiB and is accepted. One byte more leaves the constructed message with
// valid false and size 0, without throwing.
TEST(PlayerMessageRead, FileMessageRefusesASizeAbove512MiB) {
    struct Row {
        const char* name;
        uint32_t size;
        bool valid;
    };
    for (const Row& row : {Row{"at limit", 0x20000000, true}, Row{"above", 0x20000001, false}}) {
        SCOPED_TRACE(row.name);
        SocketPair pair;
        pair.feed(str("a.wav") + u32(row.size));
        testing::internal::CaptureStderr();
        const FileMessage m(MessageHeader(kFileMessageType, 2, 0), *pair.socket);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(m.valid, row.valid);
        EXPECT_EQ(m.size, row.valid ? row.size : 0u);
        EXPECT_EQ(err, "");  // a refusal is the message's state, not a line on standard error
    }
}
