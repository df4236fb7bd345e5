/*
 * Drives a simulated server through a test client and checks its replies to RC requests. It covers
 * start-up queries, standby polling, paged album, playlist and track listings, track descriptions,
 * deletes and alters, and the effects of FaultPlan rules. Each test builds a SimLibrary and passes
 * it, with an optional FaultPlan, to serve(), which starts the server and connects client_. The
 * test then sends requests through ask() and compares reply parameters as tag=value texts from
 * paramTexts. Requests carry one sequence character that the reply echoes as inSeq. Tests that
 * expect no whole reply encode and send raw text, then watch what the client receives.
 */
#include "RcSession.h"

#include <gtest/gtest.h>

#include "LibraryGenerator.h"
#include "RcWire.h"
#include "SimTestClient.h"

namespace {

using namespace orvosim;
using namespace simtest;
using Strings = std::vector<std::string>;

// Each test gets its own server and client, and server_ is only set once serve() has run.
class RcSessionTest : public testing::Test {
  protected:
    // A gtest ASSERT here returns only from serve, not from the calling test, so the test body
    // goes on after a failed start or connect.
    void serve(SimLibrary lib, FaultPlan faults = FaultPlan()) {
        server_ = startSim(std::move(lib), std::move(faults));
        ASSERT_TRUE(server_);
        ASSERT_EQ(client_.connect(server_->options().address, 6789), 0);
    }
    // The default sequence 'A' suits tests that send one request at a time. Tests that send
    // several in a row pass their own sequence character so each echo can be told apart.
    SimPacket ask(const std::string& cmd, std::vector<SimParam> params, char seq = 'A') {
        return exchange(client_, request(cmd, std::move(params), seq));
    }
    std::unique_ptr<SimServer> server_;
    TestClient client_;
};

// The reply is compared up to its last six characters, which are the four checksum digits and the
// CR LF. rcParse then checks those digits, because it rejects a wrong sum.
TEST_F(RcSessionTest, AnswersTheDocumentedWhoBytes) {
    serve(smallLibrary());
    ASSERT_TRUE(client_.send("#GatewayConnection#@server@A$WHO$<DESTINATION>~f099\r\n"));
    std::string line = client_.readLine();
    ASSERT_GE(line.size(), 6u);
    EXPECT_EQ(line.substr(0, line.size() - 6), "#server#@GatewayConnection@$ACK$A<OK><DESTINATION>server~");
    SimPacket reply;
    EXPECT_TRUE(rcParse(line, &reply));  // the checksum digits are right
}

// Each row pairs one request with every reply parameter in order. Both an unknown command word and
// a known word with parameters it doesn't take draw error 01.
TEST_F(RcSessionTest, AnswersTheStartUpRequests) {
    SimLibrary lib = smallLibrary();
    lib.cdDrives = 2;
    lib.softwareVersion = "1.2.3-99";
    lib.serialNumber = "S/N 42";
    serve(lib);
    struct Row {
        const char* name;
        std::string cmd;
        std::vector<SimParam> params;
        Strings reply;
    };
    // The drives, software and serial rows expect the values set on lib above, so the table also
    // checks that library settings reach the replies.
    const Row rows[] = {
        {"who", "WHO", {{"DESTINATION", ""}}, {"OK=", "DESTINATION=server"}},
        {"drives", "STATUS", {{"DRIVES", ""}}, {"OK=", "DRIVES=", "CD=2"}},
        {"version", "VERSION", {{"SUPPORT", ""}}, {"OK=", "SUPPORT=1.4"}},
        {"software",
         "CONFIG",
         {{"READ", "Information"}, {"ITEM", "OrvoSoftwareVersion"}},
         {"OK=", "CONFIG=", "READ=Information", "ITEM=OrvoSoftwareVersion", "HAS=1.2.3-99"}},
        {"serial",
         "CONFIG",
         {{"READ", "Information"}, {"ITEM", "SerialNumber"}},
         {"OK=", "CONFIG=", "READ=Information", "ITEM=SerialNumber", "HAS=S/N 42"}},
        {"unknown item",
         "CONFIG",
         {{"READ", "Information"}, {"ITEM", "Colour"}},
         {"ERROR=", "MESSAGE=02 Unknown configuration item"}},
        {"power poll", "STATUS", {{"POWER", ""}, {"MODE", ""}}, {"OK=", "POWER=", "MODE=RUN"}},
        {"unknown word", "PING", {}, {"ERROR=", "MESSAGE=01 Unknown request"}},
        {"wrong shape", "WHO", {{"LISTENING", ""}}, {"ERROR=", "MESSAGE=01 Unknown request"}},
    };
    char seq = 'A';
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimPacket reply = ask(row.cmd, row.params, seq);
        EXPECT_EQ(reply.cmd, "ACK");
        EXPECT_EQ(reply.source, "server");
        EXPECT_EQ(reply.dest, "GatewayConnection");
        EXPECT_EQ(reply.inSeq, seq);
        EXPECT_EQ(paramTexts(reply), row.reply);
        ++seq;
    }
}

// With standbyPolls 2, the server starts in standby. After SYSTEM MODE=RUN, it reports STANDBY for
// two more polls and RUN on the third. The poll before the SYSTEM request doesn't count toward the
// two.
TEST_F(RcSessionTest, WakesFromStandbyAfterTheGivenPolls) {
    FaultPlan faults;
    faults.standbyPolls = 2;
    serve(smallLibrary(), faults);
    // The last reply parameter is MODE, as the power poll row of the start-up table shows.
    auto poll = [&] { return paramTexts(ask("STATUS", {{"POWER", ""}, {"MODE", ""}})).back(); };
    EXPECT_EQ(poll(), "MODE=STANDBY");
    EXPECT_EQ(paramTexts(ask("SYSTEM", {{"POWER", ""}, {"MODE", "RUN"}})), Strings{"OK="});
    EXPECT_EQ(poll(), "MODE=STANDBY");
    EXPECT_EQ(poll(), "MODE=STANDBY");
    EXPECT_EQ(poll(), "MODE=RUN");
    // Returning to standby shows at the very next poll, with no countdown.
    ask("SYSTEM", {{"POWER", ""}, {"MODE", "STANDBY"}});
    EXPECT_EQ(poll(), "MODE=STANDBY");
}

// The library holds 1000 albums. Opening the MEDIA cache answers six parameters: the fifth is a
// marker starting with 'm' and the sixth is the album count.
TEST_F(RcSessionTest, PagesAThousandAlbumsWithinTheReceiverLimit) {
    SimLibrary lib = generateLibrary({1000, 1, 1});
    serve(lib);
    SimPacket open = ask("SEARCH", {{"CACHE", ""}, {"OPEN", "MEDIA"}});
    ASSERT_EQ(paramTexts(open).size(), 6u);
    EXPECT_EQ(paramTexts(open)[3], "OPEN=MEDIA");
    EXPECT_EQ(paramTexts(open)[5], "COUNT=1000");
    std::string marker = open.params[4].value;
    EXPECT_EQ(marker[0], 'm');
    size_t pages = 0;
    // listCache walks the marker page by page, counts the pages in pages, and returns every
    // entry's parameters in one list. There are five parameters per album, as the loop below reads
    // them.
    std::vector<SimParam> entries = listCache(client_, marker, &pages);
    EXPECT_GT(pages, 20u);  // every page fits the receiver (checked by exchange)
    ASSERT_EQ(entries.size(), 5000u);
    // Album i sits at entries 5i to 5i+4, with AT counting from 1 in lib.albums order. For
    // example, album 0 is AT=1 at entries 0 to 4.
    for (size_t i = 0; i < 1000; ++i) {
        const SimAlbum& a = lib.albums[i];
        Strings want{"AT=" + std::to_string(i + 1), "NAME=" + a.title, "ID=" + std::to_string(a.id),
                     "ARTIST=" + a.artist, "GENRE=" + a.genre};
        SimPacket entry;
        entry.params.assign(entries.begin() + 5 * i, entries.begin() + 5 * i + 5);
        ASSERT_EQ(paramTexts(entry), want) << i;
    }
}

// smallLibrary puts two albums in the cache. So FROM=2 FOR=5 comes back as FOR=1, the number
// actually sent, followed by EOF= because the list ends there.
TEST_F(RcSessionTest, ListRangesAndBadMarkers) {
    serve(smallLibrary());
    std::string marker = ask("SEARCH", {{"CACHE", ""}, {"OPEN", "MEDIA"}}).params[4].value;
    SimPacket second =
        ask("SEARCH", {{"CACHE", ""}, {"LIST", ""}, {"MARKER", marker}, {"FROM", "2"}, {"FOR", "5"}});
    Strings want{"OK=",
                 "SEARCH=",
                 "CACHE=",
                 "LIST=",
                 "MARKER=" + marker,
                 "FROM=2",
                 "FOR=1",
                 "AT=2",
                 "NAME=Second \xE9",
                 "ID=" + std::to_string(kAlbumIdBase + 2),
                 "ARTIST=Art <1>",
                 "GENRE=Jazz",
                 "EOF="};
    EXPECT_EQ(paramTexts(second), want);
    // Without FROM, the list starts at entry 1. FOR=1 stops after the first entry's GENRE, with no
    // EOF=, since a second album remains.
    SimPacket first = ask("SEARCH", {{"CACHE", ""}, {"LIST", ""}, {"MARKER", marker}, {"FOR", "1"}});
    EXPECT_EQ(first.params.back().tag, "GENRE");  // one entry, not the end
    // A FROM past the last entry still answers with FOR=0 and EOF= rather than an error. An
    // unknown marker and an OPEN of TRACK do draw errors.
    SimPacket past = ask("SEARCH", {{"CACHE", ""}, {"LIST", ""}, {"MARKER", marker}, {"FROM", "3"}});
    EXPECT_EQ(paramTexts(past).back(), "EOF=");
    EXPECT_EQ(paramTexts(past)[6], "FOR=0");
    EXPECT_EQ(ask("SEARCH", {{"CACHE", ""}, {"LIST", ""}, {"MARKER", "m99"}}).params[0].tag, "ERROR");
    EXPECT_EQ(ask("SEARCH", {{"CACHE", ""}, {"OPEN", "TRACK"}}).params[0].tag, "ERROR");  // no track cache
}

// The first album gets 100 extra tracks whose names are 30 bytes above 0x7F plus a number. Its 3
// tracks plus these make the 103 that the paging loop below counts to.
TEST_F(RcSessionTest, PagesAlbumTracksAndMarksThoseWithoutMedia) {
    SimLibrary lib = smallLibrary();
    uint32_t big = lib.albums[0].id;
    for (int j = 0; j < 100; ++j) lib.addTrack(big, std::string(30, '\x96') + std::to_string(j), 3, 5, "x");
    serve(lib);
    // A small album: one page, NONE after the track without media.
    uint32_t small = lib.albums[1].id;
    // FOR 999 asks for more tracks than exist, and the reply gives FOR=3. Because NONE was
    // requested, a NONE= is added for the second track.
    SimPacket reply = ask("SEARCH", {{"MEDIA", ""},
                                     {"ID", std::to_string(small)},
                                     {"TRACK", ""},
                                     {"FROM", "1"},
                                     {"FOR", "999"},
                                     {"NONE", ""}});
    const auto& t = lib.albums[1].tracks;
    Strings want{"OK=",
                 "SEARCH=",
                 "MEDIA=",
                 "ID=" + std::to_string(small),
                 "TRACK=",
                 "FROM=1",
                 "FOR=3",
                 "NONE=",
                 "AT=1",
                 "ID=" + std::to_string(t[0].id),
                 "NAME=T1",
                 "AT=2",
                 "ID=" + std::to_string(t[1].id),
                 "NAME=T2",
                 "NONE=",
                 "AT=3",
                 "ID=" + std::to_string(t[2].id),
                 "NAME=T3",
                 "EOF="};
    EXPECT_EQ(paramTexts(reply), want);
    // The big album takes several pages, the way the client asks for them.
    uint32_t offset = 0, pages = 0;
    // This mimics a resuming client. Each request starts at the next unseen track and asks for 999
    // less the tracks already received. For example, after a first page of 40, it sends FROM=41
    // FOR=959. EOF= must appear on exactly the page that reaches track 103.
    while (offset < 103) {
        SimPacket page = ask("SEARCH", {{"MEDIA", ""},
                                        {"ID", std::to_string(big)},
                                        {"TRACK", ""},
                                        {"FROM", std::to_string(1 + offset)},
                                        {"FOR", std::to_string(999 - offset)}});
        // Without NONE, the reply echoes OK, SEARCH, MEDIA, ID, TRACK and FROM first, so FOR is
        // params[6] and the first AT is params[7].
        ASSERT_TRUE(page.tagAt(6, "FOR"));
        uint32_t n = std::stoul(page.params[6].value);
        // A page count of zero would leave offset unchanged and loop forever, so it is asserted
        // before use.
        ASSERT_GT(n, 0u);
        EXPECT_EQ(page.params[7].value, std::to_string(offset + 1));  // the first AT
        offset += n;
        ++pages;
        EXPECT_EQ(page.params.back().tag == "EOF", offset == 103);
    }
    EXPECT_GT(pages, 2u);
    EXPECT_EQ(
        ask("SEARCH", {{"MEDIA", ""}, {"ID", "5"}, {"TRACK", ""}, {"FROM", "1"}, {"FOR", "9"}}).params[0].tag,
        "ERROR");
}

// 3725 seconds is 1 hour, 2 minutes and 5 seconds, which the brief reply writes as LEN=1:02:05.
TEST_F(RcSessionTest, DescribesATrack) {
    SimLibrary lib = smallLibrary();
    lib.albums[0].tracks[2].lengthSeconds = 3725;
    serve(lib);
    const SimAlbum& a = lib.albums[0];
    const SimTrack& t = a.tracks[2];
    Strings brief{"OK=",
                  "ID=" + std::to_string(t.id),
                  "TYPE=MP3",
                  "LEN=1:02:05",
                  "COMPR=3",
                  "NAME=T3",
                  "ARTIST=Art <1>",
                  "MEDIA=",
                  "ID=" + std::to_string(a.id)};
    EXPECT_EQ(paramTexts(ask("SEARCH", {{"TRACK", ""}, {"ID", std::to_string(t.id)}})), brief);
    // FULL repeats the brief reply and adds the album's fields. Its LEN of 1:05:05 is 3905
    // seconds, 180 more than this track's length.
    Strings full = brief;
    for (const char* extra :
         {"LEN=1:05:05", "NUM=3", "TOTAL=3", "NAME=First", "ARTIST=Art <1>", "GENRE=Rock"})
        full.push_back(extra);
    EXPECT_EQ(paramTexts(ask("SEARCH", {{"TRACK", ""}, {"ID", std::to_string(t.id)}, {"FULL", ""}})), full);
    // For an unknown id, the second parameter holds the 02 error message.
    EXPECT_EQ(ask("SEARCH", {{"TRACK", ""}, {"ID", "77"}}).params[1].value, "02 No such track");
}

// The test deletes one track of the second album, then the whole first album through MEDIA ID
// TRACK. A second delete of the same track is an error. Afterwards one album remains, the former
// second, with two of its three tracks.
TEST_F(RcSessionTest, DeletesAlbumsAndTracks) {
    SimLibrary lib = smallLibrary();
    serve(lib);
    uint32_t track = lib.albums[1].tracks[0].id, album = lib.albums[0].id;
    EXPECT_EQ(paramTexts(ask("DELETE", {{"TRACK", ""}, {"ID", std::to_string(track)}})), Strings{"OK="});
    EXPECT_EQ(paramTexts(ask("DELETE", {{"MEDIA", ""}, {"ID", std::to_string(album)}, {"TRACK", ""}})),
              Strings{"OK="});
    EXPECT_EQ(ask("DELETE", {{"TRACK", ""}, {"ID", std::to_string(track)}}).params[0].tag, "ERROR");
    // now is taken after the requests, so it shows the server's state after both deletes.
    SimLibrary now = server_->library();
    ASSERT_EQ(now.albums.size(), 1u);
    EXPECT_EQ(now.albums[0].tracks.size(), 2u);
    EXPECT_EQ(now.findTrack(track), nullptr);
}

// A one-track playlist gives COUNT=1 and a marker starting with 'p'. Its list entries carry only
// NAME and ID, with no artist or genre.
TEST_F(RcSessionTest, ListsPlaylists) {
    SimLibrary lib = smallLibrary();
    uint32_t id = lib.createPlaylist("Mix <1>", {lib.albums[0].tracks[0].id});
    serve(lib);
    SimPacket open = ask("SEARCH", {{"CACHE", ""}, {"OPEN", "PLAYLIST"}});
    ASSERT_EQ(paramTexts(open).size(), 6u);
    EXPECT_EQ(paramTexts(open)[5], "COUNT=1");
    std::string marker = open.params[4].value;
    EXPECT_EQ(marker[0], 'p');
    SimPacket list = ask("SEARCH", {{"CACHE", ""}, {"LIST", ""}, {"MARKER", marker}});
    EXPECT_EQ(paramTexts(list),
              (Strings{"OK=", "SEARCH=", "CACHE=", "LIST=", "MARKER=" + marker, "FROM=1", "FOR=1", "AT=1",
                       "NAME=Mix <1>", "ID=" + std::to_string(id), "EOF="}));
}

// Only the named fields change. The request here names NAME before GENRE, and the reversed order
// at the end of the test is refused as an unknown request.
TEST_F(RcSessionTest, AltersAnAlbum) {
    SimLibrary lib = smallLibrary();
    serve(lib);
    std::string id = std::to_string(lib.albums[0].id);
    EXPECT_EQ(paramTexts(ask("ALTER", {{"MEDIA", ""}, {"ID", id}, {"NAME", "New"}, {"GENRE", "Folk"}})),
              Strings{"OK="});
    const SimAlbum now = server_->library().albums[0];
    EXPECT_EQ(now.title, "New");
    EXPECT_EQ(now.artist, lib.albums[0].artist);  // not named, not changed
    EXPECT_EQ(now.genre, "Folk");
    EXPECT_EQ(ask("ALTER", {{"MEDIA", ""}, {"ID", "77"}, {"NAME", "x"}}).params[1].value, "02 No such album");
    EXPECT_EQ(ask("ALTER", {{"MEDIA", ""}, {"ID", id}, {"GENRE", "a"}, {"NAME", "b"}}).params[1].value,
              "01 Unknown request");  // out of order
}

// As these tests use the rule fields, {kind, action, skip, count} with skip 0 and count 2 fails
// the first two track deletes with error 05. The library keeps all three tracks, and the third
// delete succeeds.
TEST_F(RcSessionTest, FailsTheGivenNumberOfDeletes) {
    SimLibrary lib = smallLibrary();
    FaultPlan faults;
    faults.add({RequestKind::DeleteTrack, FaultAction::Error, 0, 2});
    serve(lib, faults);
    std::string id = std::to_string(lib.albums[0].tracks[0].id);
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(paramTexts(ask("DELETE", {{"TRACK", ""}, {"ID", id}})),
                  (Strings{"ERROR=", "MESSAGE=05 Simulated failure"}));
    EXPECT_EQ(server_->library().albums[0].tracks.size(), 3u);
    EXPECT_EQ(paramTexts(ask("DELETE", {{"TRACK", ""}, {"ID", id}})), Strings{"OK="});
}

// The version rule skips none and applies once: the first VERSION gets no reply and the second
// does. The drives rule skips one and applies once: the first DRIVES is normal, the second is
// malformed, the third is normal. The WHO rule, with count 0, answers the first WHO and drops
// every later one by closing the connection.
TEST_F(RcSessionTest, AppliesFaultsPerRequestKind) {
    FaultPlan faults;
    faults.add({RequestKind::Version, FaultAction::NoReply, 0, 1});
    faults.add({RequestKind::Drives, FaultAction::Malformed, 1, 1});
    faults.add({RequestKind::Who, FaultAction::Drop, 1, 0});
    serve(smallLibrary(), faults);
    std::string text;
    // The request is encoded and sent raw, because ask would wait for a reply that never comes.
    // quietFor then checks that nothing arrives within 200.
    ASSERT_TRUE(rcEncode(request("VERSION", {{"SUPPORT", ""}}), 2, &text) && client_.send(text));
    EXPECT_TRUE(client_.quietFor(200));
    EXPECT_EQ(paramTexts(ask("VERSION", {{"SUPPORT", ""}})).back(), "SUPPORT=1.4");  // only once
    EXPECT_EQ(paramTexts(ask("STATUS", {{"DRIVES", ""}})).back(), "CD=1");           // skipped once
    EXPECT_EQ(paramTexts(ask("STATUS", {{"DRIVES", ""}})), (Strings{"OK=", "BOGUS=1"}));
    EXPECT_EQ(paramTexts(ask("STATUS", {{"DRIVES", ""}})).back(), "CD=1");
    EXPECT_EQ(paramTexts(ask("WHO", {{"DESTINATION", ""}})).back(), "DESTINATION=server");
    ASSERT_TRUE(rcEncode(request("WHO", {{"DESTINATION", ""}}), 2, &text) && client_.send(text));
    EXPECT_TRUE(client_.waitClosed());
    // The next connection is served; the rule goes on dropping every WHO after the first.
    ASSERT_EQ(client_.connect(server_->options().address, 6789), 0);
    EXPECT_EQ(paramTexts(ask("VERSION", {{"SUPPORT", ""}})).back(), "SUPPORT=1.4");
}

// The sixth field, 2500, holds back the reply to the power poll. Request B is sent before that
// reply goes out, and its answer must still come second, so replies keep request order.
TEST_F(RcSessionTest, HoldsALateReplyBackAndAnswersInOrder) {
    FaultPlan faults;
    faults.add({RequestKind::PowerPoll, FaultAction::Late, 0, 1, 0, 2500});  // far from both waits
    serve(smallLibrary(), faults);
    std::string first, second;
    ASSERT_TRUE(rcEncode(request("STATUS", {{"POWER", ""}, {"MODE", ""}}, 'A'), 2, &first));
    ASSERT_TRUE(rcEncode(request("VERSION", {{"SUPPORT", ""}}, 'B'), 2, &second));
    ASSERT_TRUE(client_.send(first) && client_.send(second));
    EXPECT_TRUE(client_.quietFor(200));
    SimPacket late, next;
    ASSERT_TRUE(rcParse(client_.readLine(), &late));
    EXPECT_EQ(late.inSeq, 'A');
    EXPECT_EQ(paramTexts(late).back(), "MODE=RUN");
    ASSERT_TRUE(rcParse(client_.readLine(), &next));  // the next request waited behind the late one
    EXPECT_EQ(next.inSeq, 'B');
}

// The fifth field, 10, is the number of reply bytes sent before the server closes. readExact
// receives exactly those bytes: they start with '#' and hold no LF.
TEST_F(RcSessionTest, CutsAReplyAfterItsFirstBytesAndCloses) {
    FaultPlan faults;
    ASSERT_TRUE(faults.add({RequestKind::Version, FaultAction::Cut, 0, 1, 10}));
    serve(smallLibrary(), faults);
    std::string text;
    ASSERT_TRUE(rcEncode(request("VERSION", {{"SUPPORT", ""}}), 2, &text));
    ASSERT_TRUE(client_.send(text));
    const std::string cut = client_.readExact(10);
    ASSERT_EQ(cut.size(), 10u);
    EXPECT_EQ(cut[0], '#');
    EXPECT_EQ(cut.find('\n'), std::string::npos);  // no whole packet
    EXPECT_TRUE(client_.waitClosed());
}

// A noise line and a malformed packet come first, then a valid WHO sent one byte per call. The
// server must join bytes across reads and still answer.
TEST_F(RcSessionTest, SurvivesGarbageAndPacketsSentByteByByte) {
    serve(smallLibrary());
    std::string text;
    ASSERT_TRUE(rcEncode(request("WHO", {{"DESTINATION", ""}}), 2, &text));
    ASSERT_TRUE(client_.send("noise\r\n#bad#packet~zz\r\n"));
    for (char c : text) ASSERT_TRUE(client_.send(std::string(1, c)));
    SimPacket reply;
    ASSERT_TRUE(rcParse(client_.readLine(), &reply));
    EXPECT_EQ(paramTexts(reply).back(), "DESTINATION=server");
    // Transcript entry 1 records the malformed packet as undecodable, and entry 2 records the WHO
    // with its parameter.
    auto entries = server_->transcript();
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[1].word, "<undecodable>");
    EXPECT_EQ(entries[2].text(), "RC WHO DESTINATION=");
}

// A request addressed to any name other than "server" gets error 01 rather than silence.
TEST_F(RcSessionTest, RepliesOnlyToTheServerDestination) {
    serve(smallLibrary());
    SimPacket req = request("WHO", {{"DESTINATION", ""}});
    req.dest = "Kitchen";
    EXPECT_EQ(paramTexts(exchange(client_, req)), (Strings{"ERROR=", "MESSAGE=01 Unknown destination"}));
}

}  // namespace
