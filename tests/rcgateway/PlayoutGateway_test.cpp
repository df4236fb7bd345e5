// The playout zone over the in-memory transport: its mirror following sequences of updates and
// replies, the listener calls they make, rewinding, and the requests its senders build.
#include "PlayoutGateway.h"

#include <gtest/gtest.h>

#include "ZoneFixture.h"

namespace {

// Builds the parameters of a MODE update in a fixed order: MODE, ID, POS, then any extra pairs.
// For example, mode("PLAY", 7, "0:00:12", {{"MSECS", "250"}}) gives MODE=PLAY, ID=7, POS=0:00:12,
// MSECS=250.
std::vector<TestParam> mode(const char* word, int id, const char* pos, std::vector<TestParam> more = {}) {
    std::vector<TestParam> p{{"MODE", word}, {"ID", std::to_string(id)}, {"POS", pos}};
    p.insert(p.end(), more.begin(), more.end());
    return p;
}

// Every test gets a freshly started zone from SetUp; the table-driven tests also call start() for
// each row, so no row sees state left by the one before.
class ZoneTest : public ZoneFixture {
  public:
    void SetUp() override { start(); }
    // How many SEARCH TRACK requests went to the zone from index first on.
    int trackUpdatesFrom(size_t first) {
        int n = 0;
        // The prefix "SEARCH Z1 <TRACK><ID>" is exactly 21 characters, so both the plain and the
        // <FULL> form of a track search count; the comparison yields a bool, which adds 1 on a
        // match and 0 otherwise.
        for (const std::string& s : sentFrom(first)) n += s.compare(0, 21, "SEARCH Z1 <TRACK><ID>") == 0;
        return n;
    }
};

TEST_F(ZoneTest, ANewZoneStartsDefined) {
    PlayoutGateway* z = zone();
    EXPECT_EQ(z->GetDest(), "Z1");
    EXPECT_EQ(z->get_play_state(), PRS_Unset);
    // The out-parameters start at values that differ from the expected defaults, so each check
    // proves that the getter wrote them.
    int level = 0, balance = 1, msecs = -1, type = -1;
    bool mute = true;
    std::string info = "x";
    z->get_level(level, balance, mute);
    EXPECT_EQ(level, 100);
    EXPECT_EQ(balance, 0);
    EXPECT_FALSE(mute);
    EXPECT_TRUE(z->get_fixed());
    EXPECT_FALSE(z->get_random());
    EXPECT_FALSE(z->get_repeat());
    z->get_source(type, info);
    EXPECT_EQ(type, MST_NONE);
    EXPECT_EQ(info, "");
    EXPECT_EQ(z->rewindMode(), RCGW_REWIND_ON_PLAY);
    ACE_Time_Value when;
    z->get_position(msecs, when);
    EXPECT_EQ(msecs, 0);
    EXPECT_EQ(when, ACE_Time_Value::zero);
    EXPECT_EQ(z->get_track_data().TID, 0);
}

TEST_F(ZoneTest, PlayUpdateReportsPositionStateAndStartsOneTrackUpdate) {
    // The position is POS plus MSECS: 0:00:12 is 12 s, and 12 * 1000 + 250 = 12250 ms. Because ID
    // 7 is new, the update also sends a track search followed by track and play status reads.
    update(mode("PLAY", 7, "0:00:12", {{"MSECS", "250"}}));
    EXPECT_EQ(cb_.calls, (std::vector<std::string>{"position 0 12250", "state 0 3"}));
    EXPECT_EQ(sentFrom(0), (std::vector<std::string>{"SEARCH Z1 <TRACK><ID><FULL>", "STATUS Z1 <TRACK>",
                                                     "STATUS Z1 <PLAY>"}));
    // A repeat before the data arrived starts a second update.
    update(mode("PLAY", 7, "0:00:13"));
    // The repeat PLAY of ID 7 arrives while no track data is held yet, so it starts a second
    // update. That makes two searches, and six requests to answer: three per update.
    EXPECT_EQ(trackUpdatesFrom(0), 2);
    EXPECT_EQ(answerTrackRequests(ZoneTrack()), 6);
    // Each of the two completed updates reports track data, even though both are for the same
    // track.
    ASSERT_EQ(cb_.of("track_data").size(), 2u);
    EXPECT_EQ(zone()->get_track_data().TID, 7);
    EXPECT_EQ(zone()->get_track_data().MName, "Gold");
    EXPECT_EQ(zone()->get_track_data().TPNum, 2);
    // Once the data is in, the same update reports only the position.
    cb_.calls.clear();
    const size_t before = transport_.numSent();
    // Now that data for ID 7 is held, the same update sends nothing. With no MSECS given, the
    // position is simply 14 * 1000 = 14000 ms.
    update(mode("PLAY", 7, "0:00:14"));
    EXPECT_EQ(cb_.calls, (std::vector<std::string>{"position 0 14000"}));
    EXPECT_EQ(transport_.numSent(), before);
    ACE_Time_Value when;
    int msecs = 0;
    zone()->get_position(msecs, when);
    EXPECT_EQ(msecs, 14000);
    // Storing a position also stamps the time it was recorded, so the time is no longer zero.
    EXPECT_NE(when, ACE_Time_Value::zero);
}

// Each row first plays track 7 at 0:00:05 and answers its track requests, so the mirror holds
// current data. It then applies a second update and checks the resulting play state and the number
// of new track searches.
TEST_F(ZoneTest, ModeUpdatesDriveThePlayState) {
    struct Row {
        const char* name;
        // An update that sets the scene, or none.
        std::vector<TestParam> before;  // an update that sets the scene, or none
        std::vector<TestParam> params;
        int state;
        // Only searches sent after the first update's answers are counted.
        int trackUpdates;  // started by the second update
    } rows[] = {
        {"stop with DONE", mode("PLAY", 7, "0:00:05"),
         mode("STOP", 7, "0:00:05", {{"MSECS", "0"}, {"NUM", "2"}, {"ORIG", "5"}, {"DONE", ""}}),
         PRS_StoppedAtEnd, 0},
        {"pause at position 0", mode("PLAY", 7, "0:00:05"), mode("PAUSE", 7, "0:00:00"), PRS_Stopped, 0},
        {"pause elsewhere", mode("PLAY", 7, "0:00:05"), mode("PAUSE", 7, "0:00:06"), PRS_Paused, 0},
        {"DONE mode keeps the state", mode("PLAY", 7, "0:00:05"), mode("DONE", 7, "0:00:06"), PRS_Going, 0},
        {"DONE mode with no track", mode("PLAY", 7, "0:00:05"), mode("DONE", 0, "0:00:00"), PRS_StoppedAtEnd,
         0},
        {"same id, new number", mode("PLAY", 7, "0:00:05"),
         mode("PLAY", 7, "0:00:01", {{"MSECS", "0"}, {"NUM", "3"}, {"ORIG", "5"}}), PRS_Going, 1},
        {"same id, numbers 0", mode("PLAY", 7, "0:00:05"),
         mode("PLAY", 7, "0:00:06", {{"MSECS", "0"}, {"NUM", "0"}, {"ORIG", "0"}}), PRS_Going, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Restarting gives each row its own zone, so state and sent counts from earlier rows do
        // not leak in.
        start();
        update(row.before);
        // Answering first means the second update is judged against held track data, not against a
        // pending update.
        answerTrackRequests(ZoneTrack());
        const size_t sent = transport_.numSent();
        update(row.params);
        EXPECT_EQ(zone()->get_play_state(), row.state);
        // Only PLAY with the same ID but a changed nonzero NUM begins a new search; a NUM of 0
        // does not.
        EXPECT_EQ(trackUpdatesFrom(sent), row.trackUpdates);
    }
}

TEST_F(ZoneTest, StoppingAtTheEndRewindsAtOnceOrOnPlay) {
    update(mode("PLAY", 7, "0:00:05"));
    answerTrackRequests(ZoneTrack());
    // A TRACKDB source with empty INFO makes the end-of-play rewind select by container ID.
    update({{"SOURCE", "TRACKDB"}, {"INFO", ""}});
    // On play (the default): nothing at the end, SELECT ID of the container before PLAY.
    size_t sent = transport_.numSent();
    // In the default on-play mode, reaching the end sends nothing; the rewind waits for the next
    // play_start.
    update(mode("STOP", 7, "0:03:00", {{"MSECS", "0"}, {"NUM", "2"}, {"ORIG", "5"}, {"DONE", ""}}));
    EXPECT_TRUE(sentFrom(sent).empty());
    zone()->play_start();
    EXPECT_EQ(sentFrom(sent), (std::vector<std::string>{"SELECT Z1 <ID>100663312", "PLAY Z1 "}));
    // At once: the end itself selects track 1.
    update(mode("PLAY", 7, "0:00:01"));
    zone()->setRewindMode(RCGW_REWIND_IMMED);
    sent = transport_.numSent();
    update(mode("STOP", 7, "0:03:00", {{"MSECS", "0"}, {"NUM", "2"}, {"ORIG", "5"}, {"DONE", ""}}));
    // In immediate mode, the DONE stop itself selects track 1, with no PLAY sent.
    EXPECT_EQ(sentFrom(sent), (std::vector<std::string>{"SELECT Z1 <TRACK><NUM>1"}));
    // A CD rewinds by track number; in any other state play sends only PLAY.
    zone()->setRewindMode(RCGW_REWIND_ON_PLAY);
    // With a CD source, the rewind selects by source, info and track number 1, not by ID.
    update({{"SOURCE", "CD"}, {"INFO", "disc"}});
    sent = transport_.numSent();
    zone()->play_start();
    EXPECT_EQ(sentFrom(sent),
              (std::vector<std::string>{"SELECT Z1 <SOURCE>CD<INFO>disc<TRACK><NUM>1", "PLAY Z1 "}));
    update(mode("PLAY", 7, "0:00:01"));
    // This PLAY update leaves the zone outside the stopped-at-end state, so play_start adds no
    // SELECT.
    sent = transport_.numSent();
    zone()->play_start();
    EXPECT_EQ(sentFrom(sent), (std::vector<std::string>{"PLAY Z1 "}));
}

TEST_F(ZoneTest, LevelFlagSourceAndOtherUpdates) {
    const std::vector<TestParam> levels{
        {"PLAY", ""}, {"LEVEL", "100"}, {"BALANCE", "0"}, {"MUTE", "OFF"}, {"FIXED", "NO"}};
    // The values match the defaults except FIXED=NO, so only the fixed change is reported, with 0
    // meaning not fixed.
    update(levels);
    EXPECT_EQ(cb_.calls, (std::vector<std::string>{"fixed 0 0"}));  // only fixed changed
    update({{"PLAY", ""}, {"LEVEL", "40"}, {"BALANCE", "-2"}, {"MUTE", "ON"}, {"FIXED", "NO"}});
    // Mute ON is reported as 1, after level and balance.
    EXPECT_EQ(cb_.calls.back(), "level 0 40 -2 1");
    update({{"PLAY", ""}, {"FLAG", ""}, {"RANDOM", "ON"}, {"REPEAT", "OFF"}});
    // The identical flags update changes nothing, so the flags listener call happens once.
    update({{"PLAY", ""}, {"FLAG", ""}, {"RANDOM", "ON"}, {"REPEAT", "OFF"}});
    EXPECT_EQ(cb_.of("flags"), (std::vector<std::string>{"flags 0 1 0"}));
    EXPECT_TRUE(zone()->get_random());

    update({{"SOURCE", "TRACKDB"}, {"INFO", "lib"}, {"MEDIA", ""}, {"ID", "12"}});
    update({{"SOURCE", "CD"}, {"NAME", "x"}});  // no INFO: an empty specification
    // TRACKDB is reported as source type 1 and CD as 2. With no INFO parameter, the specification
    // is empty, which leaves a trailing space.
    EXPECT_EQ(cb_.of("source"), (std::vector<std::string>{"source 0 1 lib", "source 0 2 "}));
    Packet unknown;
    unknown.AddParam("SOURCE", "TAPE");
    unknown.AddParam("INFO", "reel");
    // An unrecognised source name is still accepted (true), but produces no source call.
    EXPECT_TRUE(zone()->HandleUpdate(unknown, 13, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(cb_.of("source").size(), 2u);

    update(mode("PAUSE", 7, "0:00:03"));
    cb_.calls.clear();
    // An ERROR update is accepted without touching the mirror, so the paused state stays.
    update({{"ERROR", "05 broken"}});  // accepted, changes nothing
    EXPECT_EQ(zone()->get_play_state(), PRS_Paused);
    update({{"UNSET", ""}});
    update({{"UNSET", ""}});
    // UNSET is reported once with state 1; the second UNSET causes no call because nothing
    // changed.
    EXPECT_EQ(cb_.calls, (std::vector<std::string>{"state 0 1"}));  // reported once, when it changed
}

TEST_F(ZoneTest, UnderrunUpdates) {
    // The three groups, UNDERRUN, DROP and TIME, each carry TOTAL then TRACK. They are reported as
    // six numbers in that order.
    update({{"UNDERRUN", ""},
            {"TOTAL", "1"},
            {"TRACK", "2"},
            {"DROP", ""},
            {"TOTAL", "3"},
            {"TRACK", "4"},
            {"TIME", ""},
            {"TOTAL", "5"},
            {"TRACK", "6"}});
    EXPECT_EQ(cb_.calls, (std::vector<std::string>{"underrun 0 1 2 3 4 5 6"}));
    Packet bad;
    bad.AddParam("UNDERRUN", "");
    bad.AddParam("TOTAL", "1");
    // An underrun update with only one TOTAL is rejected (false), and no listener call follows.
    EXPECT_FALSE(zone()->HandleUpdate(bad, 9, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(cb_.calls.size(), 1u);
}

TEST_F(ZoneTest, WithoutAListenerTheMirrorStillFollows) {
    // With no listener, updates and replies still change the mirror; only the reports are skipped.
    zone()->setListener(nullptr);
    update(mode("PLAY", 7, "0:00:12"));
    update({{"PLAY", ""}, {"LEVEL", "30"}, {"BALANCE", "1"}, {"MUTE", "ON"}, {"FIXED", "YES"}});
    answerTrackRequests(ZoneTrack());
    EXPECT_TRUE(cb_.calls.empty());
    EXPECT_EQ(zone()->get_play_state(), PRS_Going);
    // These are left uninitialised because get_level writes all three.
    int level, balance;
    bool mute;
    zone()->get_level(level, balance, mute);
    EXPECT_EQ(level, 30);
    EXPECT_EQ(zone()->get_track_data().TID, 7);
}

TEST_F(ZoneTest, OutOfDateTrackDataIsStoredReportedAndLogged) {
    update(mode("PLAY", 7, "0:00:01"));
    // The zone moves to ID 8 before any data for 7 arrives, which starts a second track update.
    update(mode("PLAY", 8, "0:00:01"));  // the zone moved on before the first data came
    LogCapture log;
    ZoneTrack seven;
    // Both outstanding updates are answered with data for TID 7. The stale one is logged as out of
    // date, yet still stored and reported, so both updates produce a track_data call.
    answerTrackRequests(seven);
    EXPECT_TRUE(
        log.contains("PlayoutGateway::ack_Comp_Update - out of date tdata, TID 7 does not match current 8"));
    EXPECT_EQ(zone()->get_track_data().TID, 7);
    EXPECT_EQ(cb_.of("track_data").size(), 2u);
}

// Each row calls one sender and checks the exact request text. It then answers OK with the row's
// parameters and expects exactly one listener call.
TEST_F(ZoneTest, SendersAndTheirResults) {
    struct Row {
        const char* name;
        std::function<int(PlayoutGateway*)> send;
        const char* request;
        std::vector<TestParam> reply;  // OK parameters
        const char* call;              // after the command id and zone
    } rows[] = {
        {"play", [](PlayoutGateway* z) { return z->play_start(); }, "PLAY Z1 ", {}, "ack_play <OK>"},
        {"stop", [](PlayoutGateway* z) { return z->play_stop(); }, "STOP Z1 ", {}, "ack_stop <OK>"},
        {"pause", [](PlayoutGateway* z) { return z->play_pause(); }, "PAUSE Z1 ", {}, "ack_pause <OK>"},
        {"repeat",
         [](PlayoutGateway* z) { return z->play_repeat(true); },
         "PLAY Z1 <FLAG><REPEAT>ON",
         {},
         "ack_repeat <OK>"},
        {"random",
         [](PlayoutGateway* z) { return z->play_random(false); },
         "PLAY Z1 <FLAG><RANDOM>OFF",
         {},
         "ack_random <OK>"},
        {"skip",
         [](PlayoutGateway* z) { return z->play_skip(-1, true); },
         "PLAY Z1 <SKIP><REL>-1",
         {{"POS", "0:01:05"}},
         "ack_skip <OK> 65"},
        {"level",
         [](PlayoutGateway* z) { return z->play_level(VC_SetToVal, 40, 0, 0, VC_SetToVal, true); },
         "PLAY Z1 <LEVEL>40<MUTE>ON",
         {{"PLAY", ""}, {"LEVEL", "40"}, {"BALANCE", "0"}, {"MUTE", "ON"}},
         "ack_level <OK> 40 0 1"},
        {"select track",
         [](PlayoutGateway* z) { return z->select_track(3); },
         "SELECT Z1 <TRACK><NUM>3",
         {{"ID", "9"}, {"NUM", "3"}, {"ORIG", "4"}, {"TOTAL", "12"}},
         "ack_select_track <OK> 3 4 12"},
        {"skip track",
         [](PlayoutGateway* z) { return z->skip_track(1); },
         "SELECT Z1 <TRACK><SKIP>1",
         {{"ID", "9"}, {"NUM", "4"}, {"ORIG", "6"}, {"TOTAL", "12"}},
         "ack_skip_track <OK> 4 6 12"},
        {"select media",
         [](PlayoutGateway* z) { return z->select_media(2, 1); },
         "SELECT Z1 <MEDIA><NUM>2<PLAY>",
         {{"ID", "100663298"}, {"NUM", "2"}, {"TOTAL", "5"}},
         "ack_select_media <OK> 2 5"},
        {"skip media",
         [](PlayoutGateway* z) { return z->skip_media(-1, 2); },
         "SELECT Z1 <MEDIA><SKIP>-1<WRAP>",
         {{"ID", "100663297"}, {"NUM", "1"}, {"TOTAL", "5"}},
         "ack_skip_media <OK> 1 5"},
        {"skip playlist",
         [](PlayoutGateway* z) { return z->skip_container(SLK_SPLIST, 1, 0); },
         "SELECT Z1 <SPLIST><SKIP>1",
         {{"ID", "83886081"}, {"NUM", "2"}, {"TOTAL", "3"}},
         "ack_skip_container <OK> 2 3"},
        {"select id",
         [](PlayoutGateway* z) { return z->select_id(0x05000002, true, 0); },
         "SELECT Z1 <ID>83886082<PLAY>",
         {{"ID", "83886082"}, {"NUM", "1"}, {"TOTAL", "7"}, {"LEN", "0:30:00"}, {"TYPE", "SPLIST"}},
         "ack_select_id <OK> 83886082 1 7 1800 SPLIST"},
        {"select source",
         [](PlayoutGateway* z) {
             // The empty string is the source info; it shows up as the empty field between the two
             // spaces in the expected call.
             return z->select_source(MST_TRACKDB, "", SLK_MEDIA, SB_ID, 12, SB_NUM, 3, true);
         },
         "SELECT Z1 <SOURCE>TRACKDB<MEDIA><ID>12<TRACK><NUM>3<PLAY>",
         {{"SOURCE", "TRACKDB"}, {"MEDIA", ""}, {"ID", "12"}, {"TRACK", ""}, {"NUM", "3"}, {"ORIG", "5"}},
         "ack_select_source <OK> 1  12 3 5"},
        {"underrun",
         [](PlayoutGateway* z) { return z->poll_underrun(); },
         "STATUS Z1 <UNDERRUN>",
         {{"UNDERRUN", ""},
          {"TOTAL", "1"},
          {"TRACK", "0"},
          {"DROP", ""},
          {"TOTAL", "2"},
          {"TRACK", "0"},
          {"TIME", ""},
          {"TOTAL", "3"},
          {"TRACK", "0"}},
         "ack_underrun <OK> 1 0 2 0 3 0"},
        {"poll flags",
         [](PlayoutGateway* z) { return z->poll_play_flag(); },
         "STATUS Z1 <PLAY><FLAG>",
         {{"PLAY", ""}, {"FLAG", ""}, {"RANDOM", "OFF"}, {"REPEAT", "ON"}},
         "ack_status_play_flag <OK> 0 1"},
        {"poll level",
         [](PlayoutGateway* z) { return z->poll_play_level(); },
         "STATUS Z1 <PLAY><LEVEL>",
         {{"PLAY", ""}, {"LEVEL", "80"}, {"BALANCE", "-3"}, {"MUTE", "ON"}, {"FIXED", "NO"}},
         "ack_status_play_level <OK> 80 -3 1 0"},
        {"poll source",
         [](PlayoutGateway* z) { return z->poll_source(); },
         "STATUS Z1 <SOURCE>",
         {{"SOURCE", "CD"}, {"INFO", "disc"}},
         "ack_status_source <OK> 2 disc"},
        {"poll mode",
         [](PlayoutGateway* z) { return z->poll_mode(); },
         "STATUS Z1 <MODE>",
         {{"MODE", "PAUSE"}},
         "ack_status_mode <OK> 4"},
        {"poll pos",
         [](PlayoutGateway* z) { return z->poll_pos(); },
         "STATUS Z1 <POS>",
         {{"POS", "0:00:07"}, {"MSECS", "500"}},
         "ack_status_pos <OK> 7 500000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cb_.calls.clear();
        // Each sender returns the command id that the listener call carries back.
        const int id = row.send(zone());
        EXPECT_EQ(lastSentText(transport_), row.request);
        answerLast(row.reply);
        ASSERT_EQ(cb_.calls.size(), 1u);
        // The text " <id> 0" is inserted before the first space of the expected call. For example,
        // with id 5, "ack_play <OK>" becomes "ack_play 5 0 <OK>". In the rows, POS 0:01:05 is
        // reported as 65, LEN 0:30:00 as 1800, and 0x05000002 is sent as 83886082.
        EXPECT_EQ(cb_.calls[0], std::string(row.call).insert(std::string(row.call).find(' '),
                                                             " " + std::to_string(id) + " 0"));
    }
    // Polls report to the listener only: the mirror keeps its values.
    EXPECT_EQ(zone()->get_play_state(), PRS_Unset);
    EXPECT_TRUE(zone()->get_fixed());
}

TEST_F(ZoneTest, FailedAndNeighbourReplies) {
    const int id = zone()->select_media(9, 0);
    // A WARNING without PREV and NEXT ends the request with no listener call.
    failLast("WARNING", "01 no such album");  // no neighbours: completes nothing
    EXPECT_TRUE(cb_.calls.empty());
    const int again = zone()->select_media(9, 0);
    std::unique_ptr<Packet> req = transport_.lastSent();
    // The reply is matched to the request by the request's own sequence character.
    transport_.inject(ackText(req->GetOutSeqChar(), "WARNING",
                              {{"MESSAGE", "01 no such album"}, {"PREV", "4"}, {"NEXT", "6"}}));
    transport_.deliverAll();
    // The leading number of the message is parsed and reported ("01" gives 1, "07" gives 7),
    // followed by the text and then the PREV and NEXT neighbours.
    EXPECT_EQ(cb_.calls, (std::vector<std::string>{"ack_select_media " + std::to_string(again) +
                                                   " 0 <WARNING> 1 01 no such album 4 6"}));
    EXPECT_NE(id, again);
    cb_.calls.clear();
    zone()->play_stop();
    failLast("ERROR", "07 zone busy");
    ASSERT_EQ(cb_.calls.size(), 1u);
    EXPECT_NE(cb_.calls[0].find("<ERROR> 7 07 zone busy"), std::string::npos);
}

TEST_F(ZoneTest, SubscriptionsReadTheStateFirst) {
    // Turning mode updates on sends the subscription first, then reads of track, play, mode and
    // position, so the mirror starts from the zone's current state.
    const int id = zone()->set_updates(true);
    EXPECT_EQ(sentFrom(0),
              (std::vector<std::string>{"STATUS Z1 <UPDATE><EVERY>50<TRACK>ON<MODE>ON",
                                        "SEARCH Z1 <TRACK><ID><FULL>", "STATUS Z1 <TRACK>",
                                        "STATUS Z1 <PLAY>", "STATUS Z1 <MODE>", "STATUS Z1 <POS>"}));
    // The subscription keeps its sequence character until answered.
    std::unique_ptr<Packet> sub = transport_.sentPacket(0);
    answerOK(transport_, *sub, {});
    // Only the mode and position reads are answered. The track and play reads stay pending, and
    // neither produces a call here.
    std::unique_ptr<Packet> modeReq = transport_.sentPacket(4), posReq = transport_.sentPacket(5);
    answerOK(transport_, *modeReq, {{"MODE", "PLAY"}});
    answerOK(transport_, *posReq, {{"POS", "0:00:07"}, {"MSECS", "500"}});
    transport_.deliverAll();
    EXPECT_EQ(cb_.calls, (std::vector<std::string>{"ack_updates " + std::to_string(id) + " 0 <OK>",
                                                   "state 0 3", "position 0 7500"}));
    EXPECT_EQ(zone()->get_play_state(), PRS_Going);

    // Turning a subscription on reads the current value before subscribing. Turning it off, and
    // turning on underrun, sends only the subscription request.
    struct Row {
        const char* name;
        std::function<int(PlayoutGateway*)> subscribe;
        std::vector<std::string> requests;
    } rows[] = {
        {"source on",
         [](PlayoutGateway* z) { return z->set_updates_source(true); },
         {"STATUS Z1 <SOURCE>", "STATUS Z1 <UPDATE><SOURCE>ON"}},
        {"flags on",
         [](PlayoutGateway* z) { return z->set_updates_play_flag(true); },
         {"STATUS Z1 <PLAY><FLAG>", "STATUS Z1 <UPDATE><PLAY><FLAG>ON"}},
        {"levels on",
         [](PlayoutGateway* z) { return z->set_updates_play_level(true); },
         {"STATUS Z1 <PLAY><LEVEL>", "STATUS Z1 <UPDATE><PLAY><LEVEL>ON"}},
        {"levels off",
         [](PlayoutGateway* z) { return z->set_updates_play_level(false); },
         {"STATUS Z1 <UPDATE><PLAY><LEVEL>OFF"}},
        {"underrun on",
         [](PlayoutGateway* z) { return z->set_updates_underrun(true); },
         {"STATUS Z1 <UPDATE><UNDERRUN>ON"}},
        {"mode off",
         [](PlayoutGateway* z) { return z->set_updates(false); },
         {"STATUS Z1 <UPDATE><EVERY>0<TRACK>OFF<MODE>OFF"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t first = transport_.numSent();
        row.subscribe(zone());
        EXPECT_EQ(sentFrom(first), row.requests);
    }
}

TEST_F(ZoneTest, FailedFirstReadsLeaveTheMirror) {
    zone()->set_updates_play_level(true);
    // Packet 0 is the level read, which is sent before the subscription request.
    std::unique_ptr<Packet> read = transport_.sentPacket(0);
    LogCapture log;
    transport_.inject(ackFailText(read->GetOutSeqChar(), "ERROR", "05 no zone"));
    transport_.deliverAll();
    EXPECT_TRUE(log.contains("PlayoutGateway::ack_internal_STATUS_PLAY_LEVEL - result <ERROR> 5 05 no zone"));
    // A failed first read is logged and leaves the mirror and listener untouched.
    EXPECT_TRUE(cb_.calls.empty());
    EXPECT_TRUE(zone()->get_fixed());
    // A good read stores all four and reports level and fixed.
    zone()->set_updates_play_level(true);
    // Packet 2 is the read from the second call, since packets 0 and 1 came from the first.
    answerOK(transport_, *transport_.sentPacket(2),
             {{"PLAY", ""}, {"LEVEL", "80"}, {"BALANCE", "-3"}, {"MUTE", "ON"}, {"FIXED", "NO"}});
    transport_.deliverAll();
    // Level, balance and mute go into one call and fixed into another. Mute ON is 1 and FIXED=NO
    // is 0.
    EXPECT_EQ(cb_.calls, (std::vector<std::string>{"level 0 80 -3 1", "fixed 0 0"}));
    EXPECT_FALSE(zone()->get_fixed());
}

TEST_F(ZoneTest, PollTrackReportsUnderItsId) {
    const int id = zone()->poll_track();
    answerTrackRequests(ZoneTrack());
    // A polled track reports under the poll's command id, with the TID at the end.
    EXPECT_EQ(cb_.calls, (std::vector<std::string>{"ack_update_track " + std::to_string(id) + " 0 <OK> 7"}));
}

}  // namespace
