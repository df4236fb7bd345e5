/*
 * Tests a simulated server's CD drive, recording, encoding and track-database requests by talking
 * to it over its text protocol. Each test builds a library, starts the server with an optional
 * fault plan, connects a TestClient, and compares each reply's parameters as "TAG=value" strings.
 * Unsolicited UPDATE packets are read one at a time with next(), and quiet() checks that no more
 * arrive, so a test must take updates in the order the server sends them. Some tests then copy the
 * server's library back to check which tracks got recorded media. The last test calls the drive,
 * disc and encoding helpers directly on a library, with no server.
 */
#include "RcCdService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RcWire.h"
#include "SimCdDrives.h"
#include "SimTestClient.h"

namespace {

using namespace orvosim;
using namespace simtest;
using Strings = std::vector<std::string>;

// A server with two CD drives: drive 1 holds a disc of three tracks (181, 182 and 183 seconds),
// drive 2 is empty.
class RcCdServiceTest : public testing::Test {
  protected:
    // startSim receives the library and fault plan by move. Because ASSERT macros in a void helper
    // return only from the helper, a failed start or connect marks the test failed, but the test
    // body still runs afterwards.
    void serve(SimLibrary lib, FaultPlan faults = FaultPlan()) {
        server_ = startSim(std::move(lib), std::move(faults));
        ASSERT_TRUE(server_);
        ASSERT_EQ(client_.connect(server_->options().address, 6789), 0);
    }
    // Loads a three-track audio CD into drive 1 and leaves drive 2 empty. The disc's album id is
    // stored in disc_ and its track ids, as text, in tracks_. Tests pass "1.2" as the protocol to
    // check which older request forms are accepted.
    SimLibrary twoDrives(const std::string& protocol = "1.4") {
        SimLibrary lib = smallLibrary();
        lib.protocolVersion = protocol;
        lib.cdDrives = 2;
        disc_ = loadAudioCd(lib, 1, "Abbey", "B", 3);
        // Cleared first so that a second call does not append a second disc's ids after the first.
        tracks_.clear();
        for (const SimTrack& t : lib.findAlbum(disc_)->tracks) tracks_.push_back(std::to_string(t.id));
        return lib;
    }
    // The reply's parameters; dest "server" unless given.
    Strings ask(const std::string& cmd, std::vector<SimParam> params, const std::string& dest = "server") {
        SimPacket req = request(cmd, std::move(params));
        req.dest = dest;
        // exchange sends the request and returns the reply. paramTexts flattens the reply to
        // "TAG=value" strings, so an empty value still appears as "TAG=".
        return paramTexts(exchange(client_, req));
    }
    // The next packet the server sends, as its parameters; empty when none comes.
    Strings next() {
        SimPacket p;
        // A line that does not parse, such as when nothing arrives, gives an empty list. Any
        // packet that does parse must be an UPDATE from the server to GatewayConnection.
        if (!rcParse(client_.readLine(), &p)) return {};
        EXPECT_EQ("UPDATE", p.cmd);
        EXPECT_EQ("server", p.source);
        EXPECT_EQ("GatewayConnection", p.dest);
        return paramTexts(p);
    }
    // Used after the expected updates have been read, to show that no extra update followed.
    bool quiet() { return client_.quietFor(100); }
    // Turns on three subscriptions: state updates for drive 1, recording progress for every drive
    // (EVERY 50), and track-database updates. The recording test expects one kind of update from
    // each.
    void subscribeAll() {
        ASSERT_EQ(Strings{"OK="}, ask("STATUS", {{"UPDATE", ""}, {"CD", "1"}, {"SET", "ON"}}));
        ASSERT_EQ(Strings{"OK="},
                  ask("STATUS", {{"UPDATE", ""}, {"CD", ""}, {"RECORD", "ON"}, {"EVERY", "50"}}));
        ASSERT_EQ(Strings{"OK="}, ask("STATUS", {{"UPDATE", ""}, {"TRACKDB", "ON"}}));
    }
    std::string disc() const { return std::to_string(disc_); }

    std::unique_ptr<SimServer> server_;
    TestClient client_;
    // Stays 0 until twoDrives loads a disc; loadAudioCd itself returns 0 when the drive does not
    // exist.
    uint32_t disc_ = 0;
    Strings tracks_;  // the disc's track ids
};

// Every row is a single request with no subscription active, compared under SCOPED_TRACE so a
// failure names its row. The rows cover several rules. Encoding 4 is listed for playback (2,3,4)
// but not for recording (2,3), so RECORD with COMPR 4 is refused. A zone answers CONFIG for
// playback encodings but rejects a drive STATUS. FROM 3 TO 2 is an empty range that succeeds with
// TOTAL=0. Tracks 4 and 0 lie outside the disc, so both count as FAILED and leave nothing to
// record.
TEST_F(RcCdServiceTest, AnswersTheDriveAndEncodingRequests) {
    serve(twoDrives());
    struct Row {
        const char* name;
        std::string cmd;
        std::vector<SimParam> params;
        std::string dest;
        Strings reply;
    };
    const Row rows[] = {
        {"disc",
         "STATUS",
         {{"CD", "1"}},
         "server",
         {"OK=", "CD=1", "AUDIO=3", "ID=" + disc(), "INFO=STOPPED"}},
        {"no disc", "STATUS", {{"CD", "2"}}, "server", {"OK=", "CD=2", "NONE="}},
        {"no drive", "STATUS", {{"CD", "3"}}, "server", {"ERROR=", "MESSAGE=02 No such drive"}},
        {"disc data",
         "STATUS",
         {{"CD", "1"}, {"MEDIA", ""}},
         "server",
         {"OK=", "CD=1", "MEDIA=", "ID=" + disc(), "NAME=Abbey", "ARTIST=B", "GENRE=Rock", "LOOKUP=NO"}},
        {"no disc data", "STATUS", {{"CD", "2"}, {"MEDIA", ""}}, "server", {"OK=", "CD=2", "MEDIA="}},
        {"not recording",
         "STATUS",
         {{"CD", "1"}, {"RECORD", ""}},
         "server",
         {"OK=", "CD=1", "RECORD=", "NONE="}},
        {"encoding ids", "STATUS", {{"COMPR", "AUDIO"}}, "server", {"OK=", "COMPR=", "ID=2", "ID=3", "ID=4"}},
        {"encoding",
         "STATUS",
         {{"COMPR", ""}, {"ID", "3"}},
         "server",
         {"OK=", "COMPR=", "ID=3", "TYPE=MP3", "BPS=320", "BITS=16", "CHANS=2", "FREQ=44100", "MODE=CBR",
          "CHANMODE=Stereo", "HINT=High quality"}},
        {"no encoding",
         "STATUS",
         {{"COMPR", ""}, {"ID", "9"}},
         "server",
         {"ERROR=", "MESSAGE=02 No such encoding"}},
        {"recording encodings",
         "CONFIG",
         {{"READ", "RecordEncodings"}, {"ITEM", "Audio"}},
         "server",
         {"OK=", "CONFIG=", "READ=RecordEncodings", "ITEM=Audio", "HAS=2,3"}},
        {"playback encodings of the first zone",
         "CONFIG",
         {{"READ", "PlaybackEncodings"}, {"ITEM", "Audio"}},
         "Z01",
         {"OK=", "CONFIG=", "READ=PlaybackEncodings", "ITEM=Audio", "HAS=2,3,4"}},
        {"playback encodings of the server",
         "CONFIG",
         {{"READ", "PlaybackEncodings"}, {"ITEM", "Audio"}},
         "server",
         {"ERROR=", "MESSAGE=02 Unknown configuration item"}},
        {"other requests to the zone",
         "STATUS",
         {{"CD", "1"}},
         "Z01",
         {"ERROR=", "MESSAGE=01 Unknown destination"}},
        {"empty range",
         "RECORD",
         {{"CD", "1"}, {"FROM", "3"}, {"TO", "2"}},
         "server",
         {"OK=", "RECORD=", "CD=1", "TOTAL=0", "FAILED=0", "LEFT=0"}},
        {"tracks beyond the disc",
         "RECORD",
         {{"CD", "1"}, {"TRACK", "4"}, {"TRACK", "0"}},
         "server",
         {"OK=", "RECORD=", "CD=1", "TOTAL=2", "FAILED=2", "LEFT=0"}},
        {"record nothing in the drive", "RECORD", {{"CD", "2"}}, "server", {"ERROR=", "MESSAGE=02 No disc"}},
        {"record with a playback encoding",
         "RECORD",
         {{"CD", "1"}, {"COMPR", "4"}},
         "server",
         {"ERROR=", "MESSAGE=02 No such encoding"}},
        {"abort nothing",
         "RECORD",
         {{"CD", "1"}, {"ABORT", ""}},
         "server",
         {"ERROR=", "MESSAGE=04 Not recording"}},
        {"record tracks and a range",
         "RECORD",
         {{"CD", "1"}, {"TRACK", "1"}, {"FROM", "2"}},
         "server",
         {"ERROR=", "MESSAGE=01 Unknown request"}},
        {"drive status with a value",
         "STATUS",
         {{"CD", "1"}, {"MEDIA", "x"}},
         "server",
         {"ERROR=", "MESSAGE=01 Unknown request"}},
        {"subscribe to no drive",
         "STATUS",
         {{"UPDATE", ""}, {"CD", "3"}, {"SET", "ON"}},
         "server",
         {"ERROR=", "MESSAGE=02 No such drive"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.reply, ask(row.cmd, row.params, row.dest));
    }
    // The only subscription request was refused and no RECORD row started a recording, so no
    // update can arrive.
    EXPECT_TRUE(quiet());  // nothing subscribed: no updates
}

// At protocol 1.2, subscribing to one drive with SET and reading RecordEncodings are both refused.
// The per-kind TRAY and MEDIA subscriptions on "CD=" are still accepted.
TEST_F(RcCdServiceTest, OlderServersTakeOnlyTheOlderForms) {
    serve(twoDrives("1.2"));
    EXPECT_EQ((Strings{"ERROR=", "MESSAGE=01 Unknown request"}),
              ask("STATUS", {{"UPDATE", ""}, {"CD", "1"}, {"SET", "ON"}}));
    EXPECT_EQ((Strings{"ERROR=", "MESSAGE=02 Unknown configuration item"}),
              ask("CONFIG", {{"READ", "RecordEncodings"}, {"ITEM", "Audio"}}));
    EXPECT_EQ(Strings{"OK="}, ask("STATUS", {{"UPDATE", ""}, {"CD", ""}, {"TRAY", "ON"}}));
    EXPECT_EQ(Strings{"OK="}, ask("STATUS", {{"UPDATE", ""}, {"CD", ""}, {"MEDIA", "ON"}}));
}

// A recording moves on by one track with every later request on the connection.
TEST_F(RcCdServiceTest, RecordingRunsOneTrackPerRequest) {
    // Requesting tracks 1, 3 and 7 gives TOTAL=3 and FAILED=1, because the disc has no track 7,
    // which leaves LEFT=2. The first progress update counts LEFT=364 seconds, the 181 of track 1
    // plus the 183 of track 3, and track 2 is skipped.
    serve(twoDrives());
    subscribeAll();
    EXPECT_EQ((Strings{"OK=", "RECORD=", "CD=1", "TOTAL=3", "FAILED=1", "LEFT=2"}),
              ask("RECORD", {{"CD", "1"}, {"COMPR", "3"}, {"TRACK", "1"}, {"TRACK", "3"}, {"TRACK", "7"}}));
    EXPECT_EQ((Strings{"CD=1", "TYPE=AUDIO", "MEDIA=", "ID=" + disc(), "USER=TRACKDB", "INFO=RECORDING"}),
              next());
    EXPECT_EQ((Strings{"CD=1", "RECORD=", "LEFT=364", "TRACK=", "INDEX=1", "ID=" + tracks_[0], "TIME=0",
                       "LEFT=181", "NUM=1", "TOTAL=2", "MEDIA=", "ID=" + disc(), "TIME=0", "LEFT=364"}),
              next());
    // The drive refuses to open while recording. The request still moves the recording on, so the
    // next update is track 3, with the media at TIME=181 and LEFT=183.
    EXPECT_EQ((Strings{"ERROR=", "MESSAGE=04 Drive busy"}), ask("RECORD", {{"CD", "1"}, {"OPEN", ""}}));
    EXPECT_EQ((Strings{"CD=1", "RECORD=", "LEFT=183", "TRACK=", "INDEX=3", "ID=" + tracks_[2], "TIME=0",
                       "LEFT=183", "NUM=2", "TOTAL=2", "MEDIA=", "ID=" + disc(), "TIME=181", "LEFT=183"}),
              next());
    // The reply still reports RECORDING. The updates that follow show the recording finishing: the
    // progress update reports NONE=, the drive is back to STOPPED, and the track database reports
    // the recorded album.
    EXPECT_EQ((Strings{"OK=", "CD=1", "AUDIO=3", "ID=" + disc(), "USER=TRACKDB", "INFO=RECORDING"}),
              ask("STATUS", {{"CD", "1"}}));
    EXPECT_EQ((Strings{"CD=1", "RECORD=", "NONE="}), next());
    EXPECT_EQ((Strings{"CD=1", "TYPE=AUDIO", "MEDIA=", "ID=" + disc(), "INFO=STOPPED"}), next());
    EXPECT_EQ((Strings{"TRACKDB=", "INFO=RECORD", "MEDIA=", "ID=" + disc(), "ITEM=Audio"}), next());
    EXPECT_EQ((Strings{"OK=", "CD=1", "RECORD=", "NONE="}), ask("STATUS", {{"CD", "1"}, {"RECORD", ""}}));
    EXPECT_TRUE(quiet());

    // The library is copied back from the server. Only the two requested tracks on the disc have
    // media, recorded in encoding 3 as COMPR asked, and track 2 has none.
    const SimLibrary lib = server_->library();
    const SimAlbum* album = lib.findAlbum(disc_);
    ASSERT_TRUE(album);
    EXPECT_TRUE(album->tracks[0].hasMedia);
    EXPECT_EQ(3u, album->tracks[0].format);
    EXPECT_EQ(4096u, album->tracks[0].media.size());
    EXPECT_FALSE(album->tracks[1].hasMedia);
    EXPECT_TRUE(album->tracks[2].hasMedia);
}

// RECORD with only a drive records the whole disc (TOTAL=3). Each status query moves the recording
// on, so the reported track goes from 1 to 2 between the two queries.
TEST_F(RcCdServiceTest, AbortKeepsTheFinishedTracks) {
    serve(twoDrives());
    ASSERT_EQ(Strings{"OK="}, ask("STATUS", {{"UPDATE", ""}, {"TRACKDB", "ON"}}));
    ASSERT_EQ((Strings{"OK=", "RECORD=", "CD=1", "TOTAL=3", "FAILED=0", "LEFT=3"}),
              ask("RECORD", {{"CD", "1"}}));
    EXPECT_EQ((Strings{"OK=", "CD=1", "RECORD=", "TRACK=1", "POS=0"}),
              ask("STATUS", {{"CD", "1"}, {"RECORD", ""}}));
    EXPECT_EQ((Strings{"OK=", "CD=1", "RECORD=", "TRACK=2", "POS=0"}),
              ask("STATUS", {{"CD", "1"}, {"RECORD", ""}}));
    EXPECT_EQ(Strings{"OK="}, ask("RECORD", {{"CD", "1"}, {"ABORT", ""}}));
    // Only the track-database update was asked for.
    EXPECT_EQ((Strings{"TRACKDB=", "INFO=RECORD", "MEDIA=", "ID=" + disc(), "ITEM=Audio"}), next());
    EXPECT_TRUE(quiet());
    const SimLibrary lib = server_->library();
    const SimAlbum* album = lib.findAlbum(disc_);
    // With no COMPR given, the recording uses encoding 2, and the tracks finished before ABORT
    // keep their media while the third has none.
    EXPECT_EQ(2u, album->tracks[0].format);  // the first encoding that records
    EXPECT_TRUE(album->tracks[0].hasMedia);
    EXPECT_TRUE(album->tracks[1].hasMedia);
    EXPECT_FALSE(album->tracks[2].hasMedia);
}

// Drive 1 has a SET subscription, and every drive has TRAY and MEDIA subscriptions. Each row sends
// one tray word and then reads exactly its listed updates. Repeating a tray position the drive is
// already in sends nothing. Closing over a disc reports the tray, then the media, then the full
// disc state. The empty drive 2 reports only its tray and NONE=.
TEST_F(RcCdServiceTest, TrayUpdatesInBothForms) {
    serve(twoDrives());
    ASSERT_EQ(Strings{"OK="}, ask("STATUS", {{"UPDATE", ""}, {"CD", "1"}, {"SET", "ON"}}));
    ASSERT_EQ(Strings{"OK="}, ask("STATUS", {{"UPDATE", ""}, {"CD", ""}, {"TRAY", "ON"}}));
    ASSERT_EQ(Strings{"OK="}, ask("STATUS", {{"UPDATE", ""}, {"CD", ""}, {"MEDIA", "ON"}}));
    struct Row {
        const char* name;
        std::string drive, word;
        std::vector<Strings> updates;
    };
    const Row rows[] = {
        {"open", "1", "OPEN", {{"CD=1", "TRAY=OPEN"}, {"CD=1", "TYPE=NONE"}}},
        {"open again", "1", "OPEN", {}},
        {"toggle shut",
         "1",
         "TOGGLE",
         {{"CD=1", "TRAY=CLOSE"},
          {"CD=1", "MEDIA="},
          {"CD=1", "TYPE=AUDIO", "MEDIA=", "ID=" + disc(), "INFO=STOPPED"}}},
        {"close again", "1", "CLOSE", {}},
        {"open the empty drive", "2", "OPEN", {{"CD=2", "TRAY=OPEN"}}},
        {"close the empty drive", "2", "CLOSE", {{"CD=2", "TRAY=CLOSE"}, {"CD=2", "NONE="}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Strings{"OK="}, ask("RECORD", {{"CD", row.drive}, {row.word, ""}}));
        for (const Strings& u : row.updates) EXPECT_EQ(u, next());
        EXPECT_TRUE(quiet());
    }
    // Opens drive 1 again and throws away its two updates, so that the following checks see a
    // drive with no readable disc.
    ask("RECORD", {{"CD", "1"}, {"OPEN", ""}});
    next();
    next();
    EXPECT_EQ((Strings{"OK=", "CD=1", "NONE="}), ask("STATUS", {{"CD", "1"}}));
    EXPECT_EQ((Strings{"ERROR=", "MESSAGE=02 No disc"}), ask("RECORD", {{"CD", "1"}}));
    // Switched off, nothing more is sent.
    ASSERT_EQ(Strings{"OK="}, ask("STATUS", {{"UPDATE", ""}, {"CD", "1"}, {"SET", "OFF"}}));
    ASSERT_EQ(Strings{"OK="}, ask("STATUS", {{"UPDATE", ""}, {"CD", ""}, {"TRAY", "OFF"}}));
    ASSERT_EQ(Strings{"OK="}, ask("STATUS", {{"UPDATE", ""}, {"CD", ""}, {"MEDIA", "OFF"}}));
    EXPECT_EQ(Strings{"OK="}, ask("RECORD", {{"CD", "1"}, {"CLOSE", ""}}));
    EXPECT_TRUE(quiet());
}

// The drives are set to 0 so that no disc state mixes into the track-database updates. serve
// receives a copy of lib, so first and second still refer to albums of the test's own library,
// whose ids match the server's.
TEST_F(RcCdServiceTest, DeletionsReportTrackDbUpdates) {
    SimLibrary lib = smallLibrary();
    lib.cdDrives = 0;
    serve(lib);
    const SimAlbum& first = lib.albums[0];
    const SimAlbum& second = lib.albums[1];
    EXPECT_EQ(Strings{"OK="}, ask("DELETE", {{"MEDIA", ""}, {"ID", std::to_string(first.id)}}));
    // The first deletion happens before any subscription and must send no update.
    EXPECT_TRUE(quiet());  // not subscribed yet
    ASSERT_EQ(Strings{"OK="}, ask("STATUS", {{"UPDATE", ""}, {"TRACKDB", "ON"}, {"ITEM", "Audio"}}));
    EXPECT_EQ(Strings{"OK="}, ask("DELETE", {{"TRACK", ""}, {"ID", std::to_string(second.tracks[0].id)}}));
    EXPECT_EQ((Strings{"TRACKDB=", "INFO=DELETE", "MEDIA=", "ID=" + std::to_string(second.id),
                       "TRACK=", "ID=" + std::to_string(second.tracks[0].id)}),
              next());
    // A MEDIA deletion that also carries TRACK reports only the album, with no track part.
    EXPECT_EQ(Strings{"OK="},
              ask("DELETE", {{"MEDIA", ""}, {"ID", std::to_string(second.id)}, {"TRACK", ""}}));
    EXPECT_EQ((Strings{"TRACKDB=", "INFO=DELETE", "MEDIA=", "ID=" + std::to_string(second.id)}), next());
    // A deletion that fails reports nothing.
    EXPECT_EQ((Strings{"ERROR=", "MESSAGE=02 No such album"}), ask("DELETE", {{"MEDIA", ""}, {"ID", "1"}}));
    EXPECT_TRUE(quiet());
}

// A second disc with two tracks goes into drive 2. lookedUp returns the last reply parameter of
// the media status, which is the LOOKUP flag, or an empty string when the reply has no parameters.
TEST_F(RcCdServiceTest, ADiscReportsItsDataLookedUpOnceAlteredOrLookedUp) {
    SimLibrary lib = twoDrives();
    const std::string second = std::to_string(loadAudioCd(lib, 2, "Blue", "C", 2));
    serve(lib);
    auto lookedUp = [&](const char* drive) {
        const Strings media = ask("STATUS", {{"CD", drive}, {"MEDIA", ""}});
        return media.empty() ? std::string() : media.back();
    };
    EXPECT_EQ("LOOKUP=NO", lookedUp("1"));
    EXPECT_EQ("LOOKUP=NO", lookedUp("2"));
    ASSERT_EQ(Strings{"OK="}, ask("ALTER", {{"MEDIA", ""}, {"ID", disc()}, {"NAME", "Abbey Road"}}));
    EXPECT_EQ("LOOKUP=YES", lookedUp("1"));
    EXPECT_EQ("LOOKUP=NO", lookedUp("2"));  // only the disc of the album edited
    // LOOKUP requires the online service, so ONLINE is turned on first; RefusalsAndFaults shows
    // LOOKUP refused with "Not online" otherwise.
    ASSERT_EQ(Strings{"OK="}, ask("ONLINE", {{"WANT", ""}, {"ON", ""}}));
    ASSERT_EQ("OK=", ask("LOOKUP", {{"MEDIA", ""}, {"ID", second}, {"ITEM", "Text"}}).at(0));
    EXPECT_EQ("LOOKUP=YES", lookedUp("2"));
}

// Deleting a track renumbers the disc's tracks, so the recording stops rather than record the
// wrong one.
TEST_F(RcCdServiceTest, DeletingATrackOfTheDiscEndsItsRecording) {
    // Only recording progress is subscribed, so the first update read is the progress of track 1.
    serve(twoDrives());
    ASSERT_EQ(Strings{"OK="}, ask("STATUS", {{"UPDATE", ""}, {"CD", ""}, {"RECORD", "ON"}, {"EVERY", "50"}}));
    ASSERT_EQ((Strings{"OK=", "RECORD=", "CD=1", "TOTAL=2", "FAILED=0", "LEFT=2"}),
              ask("RECORD", {{"CD", "1"}, {"FROM", "1"}, {"TO", "2"}}));
    // Index 4 of the progress update, after CD, RECORD, LEFT and TRACK, holds the index of the
    // track being recorded.
    ASSERT_EQ("INDEX=1", next().at(4));  // recording track 1
    // Deleting the track being recorded ends the recording. Only its NONE= progress update
    // follows, and the album keeps two tracks, neither of them recorded.
    EXPECT_EQ(Strings{"OK="}, ask("DELETE", {{"TRACK", ""}, {"ID", tracks_[0]}}));
    EXPECT_EQ((Strings{"CD=1", "RECORD=", "NONE="}), next());
    EXPECT_EQ((Strings{"OK=", "CD=1", "RECORD=", "NONE="}), ask("STATUS", {{"CD", "1"}, {"RECORD", ""}}));
    EXPECT_TRUE(quiet());
    const SimLibrary lib = server_->library();
    const SimAlbum* album = lib.findAlbum(disc_);
    ASSERT_TRUE(album);
    ASSERT_EQ(2u, album->tracks.size());
    for (const SimTrack& t : album->tracks) EXPECT_FALSE(t.hasMedia) << t.name;
}

// Each fault is tied to a kind of request. A Record error refuses the request and starts no
// recording. The record status query is not affected by either the Record or the CdStatus fault. A
// Malformed CdStatus fault gives the BOGUS reply.
TEST_F(RcCdServiceTest, FaultsApplyToTheDriveRequests) {
    FaultPlan faults;
    ASSERT_TRUE(faults.add({RequestKind::Record, FaultAction::Error}));
    ASSERT_TRUE(faults.add({RequestKind::CdStatus, FaultAction::Malformed}));
    ASSERT_TRUE(faults.add({RequestKind::CdMedia, FaultAction::NoReply}));
    serve(twoDrives(), faults);
    EXPECT_EQ((Strings{"ERROR=", "MESSAGE=05 Simulated failure"}), ask("RECORD", {{"CD", "1"}}));
    EXPECT_EQ((Strings{"OK=", "CD=1", "RECORD=", "NONE="}), ask("STATUS", {{"CD", "1"}, {"RECORD", ""}}));
    EXPECT_EQ((Strings{"OK=", "BOGUS=1"}), ask("STATUS", {{"CD", "1"}}));
    std::string text;
    // The media query is encoded and sent by hand because exchange would wait for a reply, and the
    // NoReply fault means none comes.
    ASSERT_TRUE(rcEncode(request("STATUS", {{"CD", "1"}, {"MEDIA", ""}}), 2, &text));
    ASSERT_TRUE(client_.send(text));
    EXPECT_TRUE(quiet());
}

// With two drives, drives are numbered from 1, so 0 and 3 have no drive and loading into drive 3
// returns id 0. discAlbum gives nothing for an empty drive, an open tray, or a disc whose album
// has been deleted. Encoding 4 exists but cannot be used for recording.
TEST(SimCdDrives, DrivesDiscsAndEncodings) {
    SimLibrary lib;
    lib.cdDrives = 2;
    EXPECT_EQ(nullptr, cdDrive(lib, 0));
    EXPECT_EQ(nullptr, cdDrive(lib, 3));
    EXPECT_EQ(0u, loadAudioCd(lib, 3, "x", "y", 1));
    const uint32_t id = loadAudioCd(lib, 2, "Abbey", "B", 2);
    ASSERT_NE(0u, id);
    EXPECT_EQ(lib.findAlbum(id), discAlbum(lib, 2));
    EXPECT_EQ(nullptr, discAlbum(lib, 1));
    ASSERT_EQ(2u, lib.findAlbum(id)->tracks.size());
    EXPECT_FALSE(lib.findAlbum(id)->tracks[0].hasMedia);
    EXPECT_EQ("B", lib.findAlbum(id)->artist);
    cdDrive(lib, 2)->trayOpen = true;
    EXPECT_EQ(nullptr, discAlbum(lib, 2));
    cdDrive(lib, 2)->trayOpen = false;
    lib.deleteAlbum(id);
    EXPECT_EQ(nullptr, discAlbum(lib, 2));
    EXPECT_EQ(nullptr, findEncoding(lib, 9));
    ASSERT_NE(nullptr, findEncoding(lib, 4));
    EXPECT_FALSE(findEncoding(lib, 4)->record);
}

}  // namespace
