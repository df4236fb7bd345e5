/*
 * Drives whole player-message sessions against the simulated server: queries, creating artists,
 * albums and tracks with their uploads, chunked track downloads, and the fault plan's actions.
 * Each test calls serve() with a library, an optional FaultPlan and options, then alternates sends
 * with the fixture's ask, header, u32, str and chunks, reading every reply in the order the server
 * writes it. A reply left unread would be misread as the next one. Library contents are checked
 * through server_->library() snapshots, often after a later request has been answered, so that the
 * server has finished the earlier change.
 */
#include "PmSession.h"

#include <gtest/gtest.h>

#include <vector>

#include "PmFixture.h"
#include "SimCdDrives.h"

namespace {

using namespace orvosim;
using namespace simtest;

class PmSessionTest : public PmFixture {
  protected:
    // Builds an AddTrack request. The stored track shows the names as given, 4 as its format and
    // 42 as its length in seconds. The size field announces how many FileData bytes the upload
    // expects, and a size of 0 is acknowledged at once.
    PmWriter addTrack(uint32_t album, uint32_t size) {
        return message(pm::kAddTrack)
            .u32(0)
            .str("New \xE9")
            .str("New \xE9")
            .u32(size)
            .u32(album)
            .u32(4)
            .u32(42)
            .u32(0);
    }
};

// n bytes that differ from one offset to the next, so that a byte out of place shows.
std::string pattern(size_t n, uint32_t seed) {
    std::string bytes(n, '\0');
    // The k / 251 term breaks the 256-byte period of k * 7: shifting k by 256 adds 1792, a
    // multiple of 256, but raises k / 251 by 1 or 2, so the byte always changes. Example: seed 1
    // gives 1 at k = 0, 8 at k = 1, and (1757 + 1 + 1) & 0xFF = 223 at k = 251.
    for (size_t k = 0; k < n; ++k) bytes[k] = static_cast<char>((k * 7 + k / 251 + seed) & 0xFF);
    return bytes;
}

TEST_F(PmSessionTest, AnswersQueries) {
    SimLibrary lib = smallLibrary();
    // A distinct value, so the reply is shown to carry the library's own figure.
    lib.freeKiB = 123456;
    serve(lib);
    PmHeader h = ask(message(pm::kFreeSpaceRequest));
    EXPECT_EQ(h.type, pm::kFreeSpaceReply);
    EXPECT_EQ(h.rev, 2);
    EXPECT_EQ(u32(), 123456u);
    struct Row {
        uint32_t album;
        std::string cddb;
    };
    // The first album has a CDDB id, the second has an empty one, and id 99 matches no album. An
    // unknown album still gets a CddbIdReply, with the text MERR_NOTFOUND in place of an id.
    for (const Row& row :
         {Row{lib.albums[0].id, "0badcafe"}, Row{lib.albums[1].id, ""}, Row{99, "MERR_NOTFOUND"}}) {
        SCOPED_TRACE(row.album);
        EXPECT_EQ(ask(message(pm::kCddbIdRequest).u32(row.album)).type, pm::kCddbIdReply);
        EXPECT_EQ(str(), row.cddb);
    }
    // CheckCddb answers 1 only for an id some album carries; the empty string and an unused id
    // both give 0.
    for (auto [cddb, status] : {std::pair<const char*, uint32_t>{"0badcafe", 1}, {"", 0}, {"ffffffff", 0}}) {
        EXPECT_EQ(ask(message(pm::kCheckCddb).str(cddb)).type, pm::kStatusReply);
        EXPECT_EQ(u32(), status) << cddb;
    }
}

TEST_F(PmSessionTest, RepliesCarryTheServersRevision) {
    SimLibrary lib = smallLibrary();
    // Replies take their header revision from the library, here 1 instead of the 2 seen elsewhere.
    lib.revision = 1;
    serve(lib);
    EXPECT_EQ(ask(message(pm::kFreeSpaceRequest)).rev, 1);
}

TEST_F(PmSessionTest, CreatesAnAlbumWithTracksThatTheListsThenShow) {
    serve(smallLibrary());
    ASSERT_EQ(ask(message(pm::kCreateArtist).str("Nu \x80").str("Nu \x80")).type, pm::kIdReply);
    uint32_t artist = u32();
    EXPECT_NE(artist, 0u);
    // At revision 2, the subgenre string comes before the genre string, so "" is the subgenre and
    // "World" is the genre.
    ASSERT_EQ(ask(message(pm::kCreateAlbum)
                      .str("Made")
                      .str("Made")
                      .str("12345678")
                      .str("")
                      .str("World")
                      .u32(artist))
                  .type,
              pm::kIdReply);
    uint32_t album = u32();
    EXPECT_NE(album, 0u);
    // A revision-1 request carries its genre as a table index.
    ask(message(pm::kCreateAlbum, 1).str("Old").str("Old").str("").u32(9).u32(artist));
    uint32_t old = u32();
    ASSERT_EQ(ask(message(pm::kLookupInfo).u32(album).str("12345678").u32(16)).type, pm::kStatusReply);
    EXPECT_EQ(u32(), 1u);
    std::string media(70000, 'q');
    // 70000 bytes are sent as one 65536-byte chunk and one of 4464, so the upload needs two chunks
    // to complete.
    ASSERT_EQ(ask(addTrack(album, static_cast<uint32_t>(media.size()))).type, pm::kIdReply);
    uint32_t track = u32();
    EXPECT_NE(track, 0u);
    ASSERT_TRUE(client_.send(message(pm::kFileData).u32(65536).raw(media.substr(0, 65536)).bytes()));
    ASSERT_TRUE(client_.send(message(pm::kFileData).u32(4464).raw(media.substr(65536)).bytes()));
    // Read straight from the stream: no request precedes it, and the Ack follows the chunk that
    // completed the size.
    PmHeader ack;
    ASSERT_TRUE(reader_.header(&ack));
    EXPECT_EQ(ack.type, pm::kAck);
    EXPECT_EQ(ask(message(pm::kEndChanges)).type, pm::kAck);
    // Bye makes the server close. Reading the library only after the close ensures every change
    // above is in place.
    ASSERT_TRUE(client_.send(message(pm::kBye).bytes()));
    EXPECT_TRUE(client_.waitClosed());

    SimLibrary lib = server_->library();
    const SimAlbum* made = lib.findAlbum(album);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->artist, "Nu \x80");
    EXPECT_EQ(made->genre, "World");
    EXPECT_EQ(made->cddbId, "12345678");
    ASSERT_EQ(made->tracks.size(), 1u);
    EXPECT_EQ(made->tracks[0].id, track);
    EXPECT_EQ(made->tracks[0].name, "New \xE9");
    EXPECT_EQ(made->tracks[0].format, 4u);
    EXPECT_EQ(made->tracks[0].lengthSeconds, 42u);
    EXPECT_EQ(made->tracks[0].media, media);
    EXPECT_EQ(lib.findAlbum(old)->subGenre, "General Reggae");
    EXPECT_EQ(lib.findAlbum(old)->genre, "World");
}

TEST_F(PmSessionTest, RefusesWhatItCannotCreate) {
    SimLibrary lib = smallLibrary();
    serve(lib);
    // Artist 12345 does not exist, so the IdReply carries 0.
    ask(message(pm::kCreateAlbum).str("X").str("X").str("").str("").str("Rock").u32(12345));
    EXPECT_EQ(u32(), 0u);  // no such artist
    // A zero id means the server expects no upload, so the next ask reads a reply, not an Ack.
    ask(addTrack(777, 10));
    EXPECT_EQ(u32(), 0u);  // no such album; no upload follows
    ask(addTrack(lib.albums[0].id, 0x20000001));
    EXPECT_EQ(u32(), 0u);  // too big
    ask(message(pm::kLookupInfo).u32(777).str("x").u32(0));
    EXPECT_EQ(u32(), 0u);
    // None of the refusals added a track.
    EXPECT_EQ(server_->library().trackCount(), lib.trackCount());
}

TEST_F(PmSessionTest, SendsATrackFileInChunks) {
    SimLibrary lib = smallLibrary();
    // 2500 bytes at a chunk size of 1000 arrive as 1000, 1000 and 500.
    lib.albums[0].tracks[0].media = std::string(2500, 'z');
    SimOptions options;
    options.chunkSize = 1000;
    serve(lib, FaultPlan(), options);
    ASSERT_EQ(ask(message(pm::kTrackFileRequest).u32(lib.albums[0].tracks[0].id)).type, pm::kTrackFileReply);
    ASSERT_EQ(u32(), 2500u);
    EXPECT_EQ(chunkData(2500), lib.albums[0].tracks[0].media);
    ASSERT_TRUE(client_.send(message(pm::kAck).bytes()));
    // No media, and an unknown track: size 0xFFFFFFFF and nothing after it.
    for (uint32_t id : {lib.albums[1].tracks[1].id, 4242u}) {
        ASSERT_EQ(ask(message(pm::kTrackFileRequest).u32(id)).type, pm::kTrackFileReply);
        EXPECT_EQ(u32(), pm::kNoMedia);
    }
    // Nothing follows the size, not even an empty chunk.
    EXPECT_TRUE(client_.quietFor(100));
    auto entries = server_->transcript();
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[1].text(), "PM TrackFileRequest trackId=" + std::to_string(lib.albums[0].tracks[0].id));
    EXPECT_EQ(entries[2].text(), "PM AckMessage");
}

// The track is deleted or recorded again over the remote-control port while the client, reading
// nothing yet, holds the download back: the download still sends the bytes of the request's time.
TEST_F(PmSessionTest, DownloadSendsTheBytesTheTrackHadAtTheRequest) {
    // 16 MiB cannot be sent while the client reads nothing, so the download is still under way
    // when the changes are made.
    constexpr size_t kSize = 16 << 20;  // far more than the socket buffers hold
    SimLibrary lib = smallLibrary();
    // The disc track is marked as recorded before, so a new recording replaces bytes it already
    // has.
    SimTrack& onDisc = lib.findAlbum(loadAudioCd(lib, 1, "Abbey", "B", 1))->tracks[0];
    onDisc.hasMedia = true;  // recorded before
    onDisc.media = pattern(kSize, 1);
    SimTrack& listed = lib.albums[0].tracks[0];
    listed.media = pattern(kSize, 2);
    serve(lib);
    const std::string address = server_->options().address;
    TestClient rc;
    // A second client on the remote-control port makes the changes while the download waits.
    ASSERT_EQ(rc.connect(address, 6789), 0);
    struct Row {
        const char* name;
        uint32_t track;
        uint32_t seed;                   // its bytes: pattern(kSize, seed)
        std::vector<SimPacket> changes;  // remote-control requests
    };
    const Row rows[] = {
        // A recording moves on after the next request.
        {"recorded again",
         onDisc.id,
         1,
         {request("RECORD", {{"CD", "1"}, {"TRACK", "1"}}), request("STATUS", {{"CD", "1"}})}},
        {"deleted", listed.id, 2, {request("DELETE", {{"TRACK", ""}, {"ID", std::to_string(listed.id)}})}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string before = pattern(kSize, row.seed);
        // A connection of its own, whose buffers have not grown yet with reading.
        ASSERT_EQ(client_.connect(address, kPmPort), 0);
        ASSERT_EQ(client_.readSome(), kPmGreeting);
        ASSERT_EQ(ask(message(pm::kTrackFileRequest).u32(row.track)).type, pm::kTrackFileReply);
        ASSERT_EQ(u32(), kSize);
        for (const SimPacket& change : row.changes) EXPECT_EQ(exchange(rc, change).params.at(0).tag, "OK");
        // A STATUS answered after the changes shows the server has applied them before the library
        // snapshot is taken.
        exchange(rc, request("STATUS", {{"CD", "1"}}));  // once answered, every change is made
        SimLibrary now = server_->library();
        const SimTrack* changed = now.findTrack(row.track);
        // A deleted track is absent, and a re-recorded one has new media; either way it no longer
        // holds before.
        EXPECT_TRUE(!changed || changed->media != before);  // the change was made
        // Compared with == inside EXPECT_TRUE, so a failure does not print 16 MiB of bytes.
        EXPECT_TRUE(chunkData(kSize) == before);            // not megabytes in a failure
        ASSERT_TRUE(client_.send(message(pm::kAck).bytes()));
    }
}

// Chunk lengths around the stream's direct reads (16 KiB) and its read-ahead (64 KiB), sent at once
// with the request after them: the track gets its bytes in order and the request is answered.
TEST_F(PmSessionTest, UploadKeepsTheBytesOfChunksOfEveryLength) {
    SimLibrary lib = smallLibrary();
    serve(lib);
    // The lengths sum to 586768 bytes. They straddle 16 KiB and 64 KiB by one byte either side,
    // with one large chunk and a small tail.
    const uint32_t lengths[] = {1, 16383, 16384, 16385, 41000, 65535, 65536, 65537, 300000, 7};
    uint32_t total = 0;
    for (uint32_t n : lengths) total += n;
    const std::string media = pattern(total, 3);
    ASSERT_EQ(ask(addTrack(lib.albums[0].id, total)).type, pm::kIdReply);
    const uint32_t id = u32();
    std::string chunks;
    uint32_t at = 0;
    for (uint32_t n : lengths) {
        chunks += message(pm::kFileData).u32(n).raw(media.substr(at, n)).bytes();
        at += n;
    }
    // One send carries every chunk plus the request. The replies must come as the upload's Ack,
    // then the FreeSpaceReply.
    ASSERT_TRUE(client_.send(chunks + message(pm::kFreeSpaceRequest).bytes()));
    EXPECT_EQ(header().type, pm::kAck);
    EXPECT_EQ(header().type, pm::kFreeSpaceReply);
    EXPECT_EQ(u32(), lib.freeKiB);
    const SimLibrary now = server_->library();
    ASSERT_TRUE(now.findAlbum(lib.albums[0].id));
    // The new track is appended, so it is the album's last.
    const SimTrack& made = now.findAlbum(lib.albums[0].id)->tracks.back();
    EXPECT_EQ(made.id, id);
    EXPECT_TRUE(made.media == media);  // not half a megabyte in a failure
}

TEST_F(PmSessionTest, ReplyFaults) {
    FaultPlan faults;
    // One rule per request kind, each with a different action, all triggered by the first matching
    // request.
    faults.add({RequestKind::FreeSpace, FaultAction::Error, 0, 1});
    faults.add({RequestKind::CheckCddb, FaultAction::Malformed, 0, 1});
    faults.add({RequestKind::CddbId, FaultAction::NoReply, 0, 1});
    faults.add({RequestKind::CreateArtist, FaultAction::Drop, 0, 1});
    serve(smallLibrary(), faults);
    // The Error action replies with an ErrorReply carrying code 5 and this text.
    EXPECT_EQ(ask(message(pm::kFreeSpaceRequest)).type, pm::kErrorReply);
    EXPECT_EQ(u32(), 5u);
    EXPECT_EQ(str(), "Simulated failure");
    EXPECT_EQ(ask(message(pm::kCheckCddb).str("x")).type, 0xEE);
    // NoReply leaves the request unanswered while the connection stays open, as the next request
    // shows.
    ASSERT_TRUE(client_.send(message(pm::kCddbIdRequest).u32(1).bytes()));
    EXPECT_TRUE(client_.quietFor(200));
    // A FreeSpace request now gets a normal reply, so the Error rule fired only once.
    EXPECT_EQ(ask(message(pm::kFreeSpaceRequest)).type, pm::kFreeSpaceReply);  // the rules fired once
    // Reads the free-space value so the stream is positioned at the next reply.
    u32();
    // The Drop action closes the connection instead of replying.
    ASSERT_TRUE(client_.send(message(pm::kCreateArtist).str("a").str("a").bytes()));
    EXPECT_TRUE(client_.waitClosed());
}

TEST_F(PmSessionTest, HoldsALateReplyBack) {
    SimLibrary lib = smallLibrary();
    FaultPlan faults;
    // The last field holds the reply back 2500 ms, well beyond the 200 ms quiet check, yet still
    // within the header read that follows.
    faults.add({RequestKind::CddbId, FaultAction::Late, 0, 1, 0, 2500});  // far from both waits
    serve(lib, faults);
    ASSERT_TRUE(client_.send(message(pm::kCddbIdRequest).u32(lib.albums[0].id).bytes()));
    EXPECT_TRUE(client_.quietFor(200));
    PmHeader h;
    ASSERT_TRUE(reader_.header(&h));
    EXPECT_EQ(h.type, pm::kCddbIdReply);
    EXPECT_EQ(str(), lib.albums[0].cddbId);
}

// A reply held back is dropped when the client closes first: the next connection is served at once,
// not when the reply would have been due.
TEST_F(PmSessionTest, ALateReplyEndsWithTheClientsClose) {
    SimLibrary lib = smallLibrary();
    FaultPlan faults;
    // The hold of 600000 ms would outlast the test if it were still pending when the client
    // closes.
    faults.add({RequestKind::CddbId, FaultAction::Late, 0, 1, 0, 600000});
    serve(lib, faults);
    ASSERT_TRUE(client_.send(message(pm::kCddbIdRequest).u32(lib.albums[0].id).bytes()));
    EXPECT_TRUE(client_.quietFor(200));
    client_.close();
    ASSERT_EQ(client_.connect(server_->options().address, kPmPort), 0);
    EXPECT_EQ(client_.readSome(), kPmGreeting);
    EXPECT_EQ(ask(message(pm::kCddbIdRequest).u32(lib.albums[0].id)).type, pm::kCddbIdReply);
    EXPECT_EQ(str(), lib.albums[0].cddbId);
}

TEST_F(PmSessionTest, DownloadDroppedOrStalledMidTransfer) {
    SimLibrary lib = smallLibrary();
    std::string media(3000, 'm');
    lib.albums[0].tracks[0].media = media;
    uint32_t id = lib.albums[0].tracks[0].id;
    FaultPlan faults;
    // Drop after 1500 bytes, which is one full chunk and half of the next. The second rule skips
    // the first request, so it hits the reconnect's download.
    faults.add({RequestKind::TrackFile, FaultAction::DropMidTransfer, 0, 1, 1500});
    faults.add({RequestKind::TrackFile, FaultAction::StallMidTransfer, 1, 1, 1000});
    SimOptions options;
    options.chunkSize = 1000;
    serve(lib, faults, options);
    ASSERT_EQ(ask(message(pm::kTrackFileRequest).u32(id)).type, pm::kTrackFileReply);
    EXPECT_EQ(u32(), 3000u);
    // Each chunk costs 8 bytes of header and length before its data, so 1516 = 8 + 1000 + 8 + 500.
    EXPECT_EQ(client_.readExact(8 + 1000 + 8 + 500).size(), 1516u);  // a chunk and a half
    EXPECT_TRUE(client_.waitClosed());

    ASSERT_EQ(client_.connect(server_->options().address, kPmPort), 0);
    client_.readSome();
    ASSERT_EQ(ask(message(pm::kTrackFileRequest).u32(id)).type, pm::kTrackFileReply);
    EXPECT_EQ(u32(), 3000u);
    // The stalled download delivers its first 1000 bytes, then nothing, without closing.
    EXPECT_EQ(chunkData(1000), media.substr(0, 1000));
    EXPECT_TRUE(client_.quietFor(200));  // stalled, connection still open
}

TEST_F(PmSessionTest, DownloadTurnsToChunksOfNoBytesUntilTheClientSpeaks) {
    SimLibrary lib = smallLibrary();
    lib.albums[0].tracks[0].media = std::string(3000, 'm');
    FaultPlan faults;
    // After the first 1000 bytes, the download keeps sending empty chunks instead of data.
    ASSERT_TRUE(faults.add({RequestKind::TrackFile, FaultAction::EmptyChunksMidTransfer, 0, 1, 1000}));
    SimOptions options;
    options.chunkSize = 1000;
    serve(lib, faults, options);
    ASSERT_EQ(ask(message(pm::kTrackFileRequest).u32(lib.albums[0].tracks[0].id)).type, pm::kTrackFileReply);
    EXPECT_EQ(u32(), 3000u);
    EXPECT_EQ(chunkData(1000), std::string(1000, 'm'));
    // A thousand empty chunks in a row show that the stream keeps going until the client sends
    // something.
    for (int i = 0; i < 1000; ++i) {
        PmHeader h;
        ASSERT_TRUE(reader_.header(&h));
        ASSERT_EQ(h.type, pm::kFileData);
        ASSERT_EQ(u32(), 0u);
    }
    ASSERT_TRUE(client_.send(message(pm::kAbort).bytes()));
    EXPECT_TRUE(client_.waitClosed());  // after the last chunk sent, the server ends the connection
}

TEST_F(PmSessionTest, DownloadTricklesTheRestOfItsChunkUntilTheClientSpeaks) {
    SimLibrary lib = smallLibrary();
    lib.albums[0].tracks[0].media = std::string(3000, 'm');
    // Trickle after 500 bytes, sending one byte every lateMs, here 30 ms.
    FaultRule trickle{RequestKind::TrackFile, FaultAction::TrickleMidTransfer, 0, 1, 500};
    trickle.lateMs = 30;
    FaultPlan faults;
    ASSERT_TRUE(faults.add(trickle));
    SimOptions options;
    options.chunkSize = 1000;
    serve(lib, faults, options);
    ASSERT_EQ(ask(message(pm::kTrackFileRequest).u32(lib.albums[0].tracks[0].id)).type, pm::kTrackFileReply);
    EXPECT_EQ(u32(), 3000u);
    PmHeader h;
    ASSERT_TRUE(reader_.header(&h));
    ASSERT_EQ(h.type, pm::kFileData);
    ASSERT_EQ(u32(), 1000u);  // the whole chunk is announced
    // 503 bytes are the 500 sent at once plus the first 3 trickled bytes.
    ASSERT_EQ(client_.readExact(500 + 3),
              std::string(503, 'm'));  // half of it at once, then a byte at a time
    // The rest comes a byte every 30 ms (about 15 s for its 497 bytes): what has arrived by now is
    // far from all of it.
    EXPECT_LT(client_.readSome().size(), 497u);
    ASSERT_TRUE(client_.send(message(pm::kAbort).bytes()));
    EXPECT_TRUE(client_.waitClosed());
}

TEST_F(PmSessionTest, BrokenUploadsLeaveNoTrack) {
    SimLibrary lib = smallLibrary();
    // This album starts with three tracks; every row must leave it at three.
    uint32_t album = lib.albums[0].id;
    FaultPlan faults;
    // The server drops the upload once 100 bytes have arrived.
    faults.add({RequestKind::AddTrack, FaultAction::DropMidTransfer, 0, 1, 100});
    serve(lib, faults);
    enum class Then { ServerCloses, GoesOn, ClientCloses };
    struct Row {
        const char* name;
        std::string after;  // what the client sends after the IdReply
        Then then;
    };
    const Row rows[] = {
        {"dropped by the server", message(pm::kFileData).u32(100).raw(std::string(100, 'a')).bytes(),
         Then::ServerCloses},
        {"aborted by the client",
         message(pm::kFileData).u32(50).raw(std::string(50, 'a')).bytes() + message(pm::kAbort).bytes(),
         Then::GoesOn},
        {"chunk longer than announced", message(pm::kFileData).u32(201).raw(std::string(201, 'a')).bytes(),
         Then::ServerCloses},
        {"closed by the client", message(pm::kFileData).u32(10).raw("0123456789").bytes(),
         Then::ClientCloses},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(ask(addTrack(album, 200)).type, pm::kIdReply);
        EXPECT_NE(u32(), 0u);
        ASSERT_TRUE(client_.send(row.after));
        if (row.then == Then::ServerCloses) {
            EXPECT_TRUE(client_.waitClosed());
        }
        if (row.then == Then::ClientCloses) client_.close();
        if (row.then != Then::GoesOn) {
            // The next connection is served once the server is done with this one.
            ASSERT_EQ(client_.connect(server_->options().address, kPmPort), 0);
            EXPECT_EQ(client_.readSome(), kPmGreeting);
        }
        // A request answered after each row shows the server has finished with the broken upload
        // before the track count is checked.
        EXPECT_EQ(ask(message(pm::kFreeSpaceRequest)).type, pm::kFreeSpaceReply);
        u32();
        EXPECT_EQ(server_->library().findAlbum(album)->tracks.size(), 3u);
    }
}

TEST_F(PmSessionTest, StalledUploadIsNeverAcknowledgedNorKept) {
    SimLibrary lib = smallLibrary();
    uint32_t album = lib.albums[0].id;
    FaultPlan faults;
    // Stall once 100 bytes have arrived, so the three 100-byte chunks never complete the 300
    // announced.
    faults.add({RequestKind::AddTrack, FaultAction::StallMidTransfer, 0, 0, 100});
    serve(lib, faults);
    ASSERT_EQ(ask(addTrack(album, 300)).type, pm::kIdReply);
    EXPECT_NE(u32(), 0u);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(client_.send(message(pm::kFileData).u32(100).raw(std::string(100, 'b')).bytes()));
    EXPECT_TRUE(client_.quietFor(200));  // no AckMessage, and the connection stays open
    EXPECT_EQ(server_->library().findAlbum(album)->tracks.size(), 3u);
}

TEST_F(PmSessionTest, EmptyUploadIsAcknowledgedAtOnce) {
    SimLibrary lib = smallLibrary();
    serve(lib);
    // A zero-size upload needs no FileData; the IdReply is followed straight away by an Ack.
    ASSERT_EQ(ask(addTrack(lib.albums[0].id, 0)).type, pm::kIdReply);
    EXPECT_NE(u32(), 0u);
    PmHeader ack;
    ASSERT_TRUE(reader_.header(&ack));
    EXPECT_EQ(ack.type, pm::kAck);
}

TEST_F(PmSessionTest, UnknownMessageEndsTheConnection) {
    serve(smallLibrary());
    // 99 is no message type the session knows, so the server ends the connection. The next
    // connection still gets the greeting.
    ASSERT_TRUE(client_.send(message(99).u32(1).bytes()));
    EXPECT_TRUE(client_.waitClosed());
    ASSERT_EQ(client_.connect(server_->options().address, kPmPort), 0);
    EXPECT_EQ(client_.readSome(), kPmGreeting);
}

}  // namespace
