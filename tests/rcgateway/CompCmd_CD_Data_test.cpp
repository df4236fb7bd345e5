/*
 * Tests the composite behind the record gateway's get_cddata, which reads a CD's identity with
 * STATUS CD MEDIA and, when asked for tracks, follows with a SEARCH of the album's tracks. Each
 * case answers or fails the STATUS request by hand, and the test server answers any track search.
 * The case then checks the requests sent and the single ack_cd_data callback. It also checks that
 * no command is left registered in the command gateway, whether the walk succeeded, failed or
 * could not read its reply.
 */
#include "CompCmd_CD_Data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CmdGateway.h"
#include "RecordGatewayFixture.h"

namespace {

class CompCmd_CD_DataTest : public RecordGatewayTest {
  protected:
    // Album 100 has five tracks (101 to 105; 102 without audio), listed two to a page.
    void SetUp() override {
        RecordGatewayTest::SetUp();
        BrowseTestServer server = BrowseTestServer::generated(1, 5);
        // With two tracks a page, the five tracks come back as pages of 2, 2 and 1, which with the
        // STATUS request makes the four requests the first row expects.
        server.pageSize = 2;
        transport_.setResponder(server.responder());
    }
};

TEST_F(CompCmd_CD_DataTest, GathersTheDiscAndItsTracks) {
    struct Row {
        const char* name;
        bool withTracks;
        Params media;  // the STATUS CD MEDIA reply; empty: an ERROR acknowledgement
        int code;
        bool known;
        uint32_t mediaId;
        Strings identity;  // name, artist, genre
        bool lookedUp;
        std::vector<unsigned> trackIds;
        size_t requests;
    };
    const Params abbey{{"CD", "2"},     {"MEDIA", ""},     {"ID", "100"},    {"NAME", "Abbey"},
                       {"ARTIST", "B"}, {"GENRE", "Rock"}, {"LOOKUP", "YES"}};
    // The ids 3000000000 and 999 name no album on the test server, so their track search still
    // goes out (two requests) but is refused. That gives code 2 while the identity from the STATUS
    // reply is kept. A reply with NONE gives "Not Avail" names.
    const Row rows[] = {
        {"disc with its tracks in pages",
         true,
         abbey,
         0,
         true,
         100,
         {"Abbey", "B", "Rock"},
         true,
         {101, 102, 103, 104, 105},
         4},
        {"disc without its tracks", false, abbey, 0, true, 100, {"Abbey", "B", "Rock"}, true, {}, 1},
        {"disc the server knows nothing of",
         false,
         {{"CD", "2"}, {"MEDIA", ""}, {"ID", "100"}, {"NONE", ""}, {"LOOKUP", "NO"}},
         0,
         true,
         100,
         {"Not Avail", "Not Avail", ""},
         false,
         {},
         1},
        {"disc whose id is above the int range",
         true,
         {{"CD", "2"}, {"MEDIA", ""}, {"ID", "3000000000"}, {"NAME", "Big"}},
         2,
         true,
         3000000000u,
         {"Big", "", ""},
         false,
         {},
         2},
        {"no disc", true, {{"CD", "2"}, {"MEDIA", ""}}, 0, false, 0, {"", "", ""}, false, {}, 1},
        {"no disc, trailing tags",
         true,
         {{"CD", "2"}, {"MEDIA", ""}, {"NAME", "x"}},
         0,
         false,
         0,
         {"", "", ""},
         false,
         {},
         1},
        {"refused", true, {}, 2, false, 0, {"", "", ""}, false, {}, 1},
        {"tracks refused",
         true,
         {{"CD", "2"}, {"MEDIA", ""}, {"ID", "999"}, {"NAME", "Lost"}},
         2,
         true,
         999,
         {"Lost", "", ""},
         false,
         {},
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The fixture's records are shared by all rows, so they are cleared before each row to
        // keep counts per row.
        rcb_.calls.clear();
        transport_.clearSent();
        const int id = rg()->get_cddata(row.withTracks);
        if (row.media.empty()) {
            failLast();
        } else {
            answerLast(row.media);
        }
        EXPECT_EQ(row.requests, transport_.numSent());
        // Only rows that reached the track search check it: the id is written in decimal and the
        // whole album is asked for, from 1 for 999.
        if (row.requests > 1) {
            EXPECT_EQ(
                "SEARCH server <MEDIA><ID>" + std::to_string(row.mediaId) + "<TRACK><FROM>1<FOR>999<NONE>",
                sentDescribed(transport_, 1));
        }
        const auto acks = rcb_.of("ack_cd_data");
        ASSERT_EQ(1u, acks.size());
        const auto& ack = acks[0];
        EXPECT_EQ(id, ack.cmdId);
        EXPECT_EQ(2, ack.drive);
        EXPECT_EQ(row.code, ack.result.code);
        EXPECT_EQ(row.known, ack.mediaKnown);
        // The media id comes back in b; 3000000000 fits its unsigned 32 bits though it is above
        // the int range.
        EXPECT_EQ(row.mediaId, ack.b);
        EXPECT_EQ(row.identity, (Strings{ack.data.name, ack.data.artist, ack.data.genre}));
        EXPECT_EQ(row.lookedUp, ack.data.lookedUp);
        std::vector<unsigned> ids;
        for (const CDTrack& t : ack.data.tracks) ids.push_back(t.id);
        EXPECT_EQ(row.trackIds, ids);
        // Every row, failing ones included, must leave no command registered once its callback has
        // run.
        EXPECT_EQ(0, gw_->getCmdGateway()->numRegistered());
    }
}

TEST_F(CompCmd_CD_DataTest, TracksCarryTheirNamesAndMediaMarks) {
    rg()->get_cddata(true);
    // A reply with only an ID still leads to the track search; the name, artist and genre are
    // simply absent.
    answerLast({{"CD", "2"}, {"MEDIA", ""}, {"ID", "100"}});
    const auto acks = rcb_.of("ack_cd_data");
    ASSERT_EQ(1u, acks.size());
    const CDData& d = acks[0].data;
    ASSERT_EQ(5u, d.tracks.size());
    EXPECT_EQ("Track 1", d.tracks[0].name);
    EXPECT_TRUE(d.tracks[0].mediaPresent);
    // The second track (102) has no audio, so it is marked absent with length 0, while the disc as
    // a whole still counts as present.
    EXPECT_FALSE(d.tracks[1].mediaPresent);
    EXPECT_EQ(0, d.tracks[1].length);
    EXPECT_TRUE(d.mediapresent());
}

TEST_F(CompCmd_CD_DataTest, UnexpectedTagsAndFailedSearchesAreLogged) {
    LogCapture log;
    rg()->get_cddata(true);
    // TITLE is not a tag the media reply expects, so it is logged. Album 999 is unknown to the
    // server, so the track search fails and that failure is logged with its error text.
    answerLast({{"CD", "2"}, {"MEDIA", ""}, {"ID", "999"}, {"TITLE", "x"}});
    EXPECT_TRUE(log.contains("RcCmd_STATUS_CD_MEDIA::HandleAck_OK  - unexpected Param TITLE")) << log.text();
    EXPECT_TRUE(
        log.contains("CompCmd_CD_Data::ack_SEARCH_MEDIA_TRACK SEARCH MEDIA TRACK returned <ERROR> 7 "
                     "07 no such list"))
        << log.text();
}

// A reply of the wrong shape completes nothing; the composite goes with its command.
TEST_F(CompCmd_CD_DataTest, UnreadableReplyCompletesNothing) {
    rg()->get_cddata(true);
    // Same tags in the wrong order: no callback runs, yet the command is still unregistered.
    answerLast({{"MEDIA", ""}, {"CD", "2"}});
    EXPECT_TRUE(rcb_.calls.empty());
    EXPECT_EQ(0, gw_->getCmdGateway()->numRegistered());
}

}  // namespace
