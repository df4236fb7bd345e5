// The track-update composite: its steps for servers before and from 01.04, the container marker,
// failing steps (one callback at most) and its lifetime.
#include "Comp_Update_Track.h"

#include <gtest/gtest.h>

#include "ZoneFixture.h"

namespace {

// Completions of one composite.
struct CompProbe {
    // Counts completions so each test can check that the composite calls back at most once, even
    // after a second failure.
    int calls = 0;
    GWCmdResult result;
    TrackData data;
    // The result and the composite's track data are copied at callback time because the tests read
    // them afterwards, by which point LivesUntilItsLastStepIsReleased expects the composite's
    // destructor to have run.
    void ack(Comp_Update_Track* c, GWCmdResult& r) {
        ++calls;
        result = r;
        data = c->trackData();
    }
};

class CompositeTest : public ZoneFixture {
  public:
    // Starts a composite for Z1 with initial data (may be null).
    void startComposite(const TrackData* initial = nullptr) {
        // Created with new and never deleted here: the composite ends its own life, which
        // LivesUntilItsLastStepIsReleased checks through the destructor log line.
        auto* comp = new Comp_Update_Track(gw_.get(), "Z1", initial);
        comp->setCallback(MakeCallBack(&probe_, &CompProbe::ack));
        comp->start();
    }
    // Answers the request at index i with params.
    void answer(size_t i, const std::vector<TestParam>& params) {
        // answerOK gets the decoded request at index i, and deliverAll then feeds the queued reply
        // through the receive path on this thread, so any callback has already run when this
        // returns.
        answerOK(transport_, *transport_.sentPacket(i), params);
        transport_.deliverAll();
    }
    void fail(size_t i, const std::string& message) {
        // The failure ACK carries that request's own sequence character, so only that step fails;
        // indexes follow send order, with 0 SEARCH TRACK, 1 STATUS TRACK and 2 STATUS PLAY, as the
        // first test's expected list shows.
        transport_.inject(ackFailText(transport_.sentPacket(i)->GetOutSeqChar(), "ERROR", message));
        transport_.deliverAll();
    }

    CompProbe probe_;
};

TEST_F(CompositeTest, BeforeVersion104TheAlbumComesFromSearchMedia) {
    start("01.03");
    startComposite();
    // Before 01.04 the three requests go out together, and the album search is sent only after
    // they are answered.
    EXPECT_EQ(sentFrom(0),
              (std::vector<std::string>{"SEARCH Z1 <TRACK><ID>", "STATUS Z1 <TRACK>", "STATUS Z1 <PLAY>"}));
    EXPECT_EQ(answerTrackRequests(ZoneTrack()), 4);  // the three and the SEARCH MEDIA they led to
    EXPECT_EQ(sentFrom(3), (std::vector<std::string>{"SEARCH Z1 <MEDIA><ID>"}));
    ASSERT_EQ(probe_.calls, 1);
    EXPECT_EQ(probe_.data.MID, 42);
    EXPECT_EQ(probe_.data.MName, "Gold");
    EXPECT_EQ(probe_.data.MGenre, "Pop");
    EXPECT_EQ(probe_.data.TID, 7);
    EXPECT_EQ(probe_.data.TOrigNum, 5);
    EXPECT_EQ(probe_.data.PID, 0x06000010);
}

// The initial MID 42 matches the album in ZoneTrack's reply, so no SEARCH MEDIA is sent and the
// initial MName "Kept" is kept rather than replaced.
TEST_F(CompositeTest, SameAlbumAsTheInitialDataNeedsNoSearchMedia) {
    start("01.03");
    TrackData initial;
    initial.MID = 42;
    initial.MName = "Kept";
    startComposite(&initial);
    EXPECT_EQ(answerTrackRequests(ZoneTrack()), 3);
    EXPECT_EQ(transport_.numSent(), 3u);
    ASSERT_EQ(probe_.calls, 1);
    EXPECT_EQ(probe_.data.MName, "Kept");
}

TEST_F(CompositeTest, FromVersion104TheFullTrackReplyCarriesTheAlbum) {
    start("01.04");
    startComposite();
    // From 01.04 only three requests are answered and no album search follows, yet the album id,
    // artist and length are all filled in.
    EXPECT_EQ(answerTrackRequests(ZoneTrack()), 3);
    EXPECT_EQ(transport_.numSent(), 3u);
    ASSERT_EQ(probe_.calls, 1);
    EXPECT_EQ(probe_.data.MID, 42);
    EXPECT_EQ(probe_.data.MArtist, "Abba");
    EXPECT_EQ(probe_.data.TLen.totalSeconds(), 180u);
}

// Only the container name with the full four-byte prefix sets isArtistGenrePlaylist and leaves
// PName empty; with three bytes the name passes through into PName unchanged, just like a plain
// name.
TEST_F(CompositeTest, TheArtistGenreMarkerNeedsAllFourBytes) {
    struct Row {
        const char* name;
        std::string container;
        std::string pname;
        bool artGen;
    } rows[] = {
        {"four bytes", std::string("\xFF\xFF\xFF\xFFTemp 1"), "", true},
        {"three bytes", std::string("\xFF\xFF\xFFTemp 1"), std::string("\xFF\xFF\xFFTemp 1"), false},
        {"plain", "Gold", "Gold", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row restarts the session and resets the probe, so the call count from an earlier
        // row can't leak into the next.
        start();
        probe_ = CompProbe();
        startComposite();
        ZoneTrack t;
        t.containerName = row.container;
        answerTrackRequests(t);
        ASSERT_EQ(probe_.calls, 1);
        EXPECT_EQ(probe_.data.PName, row.pname);
        EXPECT_EQ(probe_.data.isArtistGenrePlaylist, row.artGen);
    }
}

TEST_F(CompositeTest, TheFirstFailureCallsBackOnceWithTheDataSoFar) {
    start();
    startComposite();
    // STATUS PLAY is answered first, so PID 9 is already in the data when STATUS TRACK fails and
    // is reported with the error.
    answer(2, {{"PLAY", ""}, {"TYPE", "MEDIA"}, {"ID", "9"}, {"TOTAL", "3"}});
    fail(1, "05 no track");  // STATUS TRACK
    ASSERT_EQ(probe_.calls, 1);
    EXPECT_EQ(probe_.result.code, GWCmdResult::ERROR);
    EXPECT_EQ(probe_.data.PID, 9);
    fail(0, "05 no track");  // a second failure calls nothing more
    EXPECT_EQ(probe_.calls, 1);
}

TEST_F(CompositeTest, LivesUntilItsLastStepIsReleased) {
    start();
    LogCapture log("d");
    startComposite();
    answer(0, {{"ID", "7"},
               {"TYPE", "MP3"},
               {"LEN", "0:03:00"},
               {"NAME", "Song"},
               {"ARTIST", "Abba"},
               {"MEDIA", ""},
               {"ID", "42"}});
    answer(1, {{"ID", "7"}, {"NUM", "2"}});
    // Two of the three steps are answered, so the composite must still exist.
    EXPECT_FALSE(log.contains("Comp_Update_Track dtor"));
    answer(2, {{"PLAY", ""}, {"TYPE", "MEDIA"}, {"ID", "9"}});
    EXPECT_EQ(probe_.calls, 1);
    // Answering the last step both fires the single callback and destroys the composite.
    EXPECT_TRUE(log.contains("Comp_Update_Track dtor"));
}

TEST_F(CompositeTest, AnUnreadableStepNeverCompletes) {
    start();
    startComposite();
    // A STATUS TRACK reply whose first value isn't ID leaves that step unfinished, so the callback
    // never runs even after every other request is answered.
    answer(1, {{"NAME", "no id first"}});  // STATUS TRACK without its leading ID
    answerTrackRequests(ZoneTrack());
    EXPECT_EQ(probe_.calls, 0);
}

}  // namespace
