// The playout commands alone: each request's exact encoding, and each reply parsed into the
// command's fields, with the replies that complete nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "CommandProbe.h"
#include "RcCmd_PLAY_LEVEL.h"
#include "RcCmd_PLAY_SKIP.h"
#include "RcCmd_SELECT_ID.h"
#include "RcCmd_SELECT_SKIPorNUM.h"
#include "RcCmd_SELECT_SOURCE.h"
#include "RcCmd_SELECT_TRACK.h"
#include "RcCmd_STATUS_MODE.h"
#include "RcCmd_STATUS_PLAY.h"
#include "RcCmd_STATUS_PLAY_FLAG.h"
#include "RcCmd_STATUS_PLAY_LEVEL.h"
#include "RcCmd_STATUS_POS.h"
#include "RcCmd_STATUS_SOURCE.h"
#include "RcCmd_STATUS_TRACK.h"
#include "RcCmd_STATUS_UNDERRUN.h"
#include "RcEnums.h"

namespace {

// Every request below names this zone right after the command word.
const char* const kZone = "Z1";

// In the SELECT_ID rows the id prints in decimal (0x06000010 is 100663312, 0x05000002 is
// 83886082). The test expects the first id to take <MEDIA> and the second <SPLIST>. A track number
// of 0 drops both the container tag and the track part. A non-zero track on 0x07000001 logs a
// warning and prints only <ID>. In the SELECT_SKIPorNUM rows, a last argument of 5 adds
// <PLAY><ALPHA> and 2 adds <WRAP>.
TEST(PlayoutCommands, RequestEncodings) {
    struct Row {
        const char* name;
        std::function<RcCmd*()> make;
        const char* request;
        const char* warn;  // a line the constructor logs, or null
    } rows[] = {
        {"status mode", [] { return new RcCmd_STATUS_MODE(kZone); }, "STATUS Z1 <MODE>", nullptr},
        {"status source", [] { return new RcCmd_STATUS_SOURCE(kZone); }, "STATUS Z1 <SOURCE>", nullptr},
        {"status pos", [] { return new RcCmd_STATUS_POS(kZone); }, "STATUS Z1 <POS>", nullptr},
        {"status play flag", [] { return new RcCmd_STATUS_PLAY_FLAG(kZone); }, "STATUS Z1 <PLAY><FLAG>",
         nullptr},
        {"status play level", [] { return new RcCmd_STATUS_PLAY_LEVEL(kZone); }, "STATUS Z1 <PLAY><LEVEL>",
         nullptr},
        {"status underrun", [] { return new RcCmd_STATUS_UNDERRUN(kZone); }, "STATUS Z1 <UNDERRUN>", nullptr},
        {"status track", [] { return new RcCmd_STATUS_TRACK(kZone, nullptr); }, "STATUS Z1 <TRACK>", nullptr},
        {"status play", [] { return new RcCmd_STATUS_PLAY(kZone, nullptr); }, "STATUS Z1 <PLAY>", nullptr},
        {"level relative, mute toggled",
         [] { return new RcCmd_PLAY_LEVEL(kZone, VC_ChangeRel, 5, VC_NoChange, 0, VC_ChangeRel, false); },
         "PLAY Z1 <LEVEL><REL>5<MUTE><TOGGLE>", nullptr},
        {"level and balance set, mute on",
         [] { return new RcCmd_PLAY_LEVEL(kZone, VC_SetToVal, 40, VC_SetToVal, -3, VC_SetToVal, true); },
         "PLAY Z1 <LEVEL>40<BALANCE>-3<MUTE>ON", nullptr},
        {"balance relative only",
         [] { return new RcCmd_PLAY_LEVEL(kZone, VC_NoChange, 0, VC_ChangeRel, 2, VC_NoChange, false); },
         "PLAY Z1 <BALANCE><REL>2", nullptr},
        {"skip back one second", [] { return new RcCmd_PLAY_SKIP(kZone, -1, true); }, "PLAY Z1 <SKIP><REL>-1",
         nullptr},
        {"skip to 90 s", [] { return new RcCmd_PLAY_SKIP(kZone, 90, false); }, "PLAY Z1 <SKIP><ABS>90",
         nullptr},
        {"track skip", [] { return new RcCmd_SELECT_TRACK(kZone, "SKIP", 2); }, "SELECT Z1 <TRACK><SKIP>2",
         nullptr},
        {"track number", [] { return new RcCmd_SELECT_TRACK(kZone, "NUM", 4); }, "SELECT Z1 <TRACK><NUM>4",
         nullptr},
        {"track without selector", [] { return new RcCmd_SELECT_TRACK(kZone, "", 4); }, "SELECT Z1 <TRACK>",
         nullptr},
        {"track by nonsense", [] { return new RcCmd_SELECT_TRACK(kZone, "ID", 4); }, "SELECT Z1 <TRACK>",
         "RcCmd_SELECT_TRACK - impossible argument ID"},
        {"media number, play and alpha",
         [] { return new RcCmd_SELECT_SKIPorNUM(kZone, "MEDIA", "NUM", 3, 5); },
         "SELECT Z1 <MEDIA><NUM>3<PLAY><ALPHA>", nullptr},
        {"playlist skip with wrap", [] { return new RcCmd_SELECT_SKIPorNUM(kZone, "SPLIST", "SKIP", -1, 2); },
         "SELECT Z1 <SPLIST><SKIP>-1<WRAP>", nullptr},
        {"container by nonsense", [] { return new RcCmd_SELECT_SKIPorNUM(kZone, "MEDIA", "X", 1, 0); },
         "SELECT Z1 <MEDIA>", "RcCmd_SELECT_SKIPorNUM - impossible argument X"},
        {"album track 3 and play", [] { return new RcCmd_SELECT_ID(kZone, 0x06000010, true, 3, nullptr); },
         "SELECT Z1 <MEDIA><ID>100663312<TRACK><NUM>3<PLAY>", nullptr},
        {"playlist track 1", [] { return new RcCmd_SELECT_ID(kZone, 0x05000002, false, 1, nullptr); },
         "SELECT Z1 <SPLIST><ID>83886082<TRACK><NUM>1", nullptr},
        {"whole container", [] { return new RcCmd_SELECT_ID(kZone, 0x06000010, true, 0, nullptr); },
         "SELECT Z1 <ID>100663312<PLAY>", nullptr},
        {"track of an id of no container",
         [] { return new RcCmd_SELECT_ID(kZone, 0x07000001, false, 1, nullptr); },
         "SELECT Z1 <ID>117440513<TRACK><NUM>1",
         "PlayoutGateway : select_id : Bad id 117440513 for non-zero (1) track_in_set"},
        {"CD track 1",
         [] {
             // CD with a media container kind but no container mode, and the track chosen by
             // number 1: only <TRACK><NUM>1 follows the source.
             return new RcCmd_SELECT_SOURCE(kZone, MST_CD, "", SLK_MEDIA, 0, 0, SB_NUM, 1, false, nullptr);
         },
         "SELECT Z1 <SOURCE>CD<TRACK><NUM>1", nullptr},
        {"album by id and play",
         [] {
             // TRACKDB with info "lib", a media container chosen by id 12 and play set; with no
             // track mode, no <TRACK> part is written.
             return new RcCmd_SELECT_SOURCE(kZone, MST_TRACKDB, "lib", SLK_MEDIA, SB_ID, 12, 0, 0, true,
                                            nullptr);
         },
         "SELECT Z1 <SOURCE>TRACKDB<INFO>lib<MEDIA><ID>12<PLAY>", nullptr},
        {"source only",
         [] { return new RcCmd_SELECT_SOURCE(kZone, MST_CD, "", 0, 0, 0, 0, 0, false, nullptr); },
         "SELECT Z1 <SOURCE>CD", "RcCmd_SELECT_SOURCE : Must specify container and/or track"},
        {"container mode without kind",
         [] { return new RcCmd_SELECT_SOURCE(kZone, 9, "", 0, SB_NUM, 2, SB_NUM, 1, false, nullptr); },
         "SELECT Z1 <SOURCE><TRACK><NUM>1",
         "RcCmd_SELECT_SOURCE : Can't specify (non-don't care) container mode without container type"},
    };
    // Each row builds one command and compares the request text from its constructor. Through the
    // LogCapture it also checks the log: it must hold the given warning, or be empty when there is
    // none.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        // Owns the command so it is freed at the end of each row.
        std::unique_ptr<RcCmd> cmd(row.make());
        EXPECT_EQ(request(*cmd), row.request);
        if (row.warn)
            EXPECT_TRUE(log.contains(row.warn)) << log.text();
        else
            EXPECT_EQ(log.text(), "");
    }
}

// A reply row: the acknowledgement and whether it completes.
struct Reply {
    const char* name;
    const char* kind;
    // Tag and value pairs of the reply, in the order they are sent.
    std::vector<TestParam> params;
    bool completes;
};

// Runs rows through fresh commands made by make; check reads the command after each completion.
template <typename Cmd>
void runReplies(const std::vector<Reply>& rows, std::function<Cmd*()> make,
                std::function<void(const Reply&, Cmd&)> check) {
    // Each row gets a fresh command, so a completed one never carries into the next row.
    for (const Reply& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Cmd> cmd(make());
        Probe<Cmd> probe;
        cmd->setCallback(probe.callback());
        // handled must equal completes, and the command must stop pending either way, so a reply
        // that completes nothing still ends the command without calling its callback.
        const bool handled = acknowledge(*cmd, row.kind, row.params);
        EXPECT_EQ(probe.calls, row.completes ? 1 : 0);
        EXPECT_EQ(handled, row.completes);
        EXPECT_FALSE(cmd->isPending());
        if (row.completes) check(row, *cmd);
    }
}

TEST(PlayoutCommands, StatusModeReplies) {
    std::vector<Reply> rows = {
        {"play", "OK", {{"MODE", "PLAY"}}, true},
        {"pause", "OK", {{"MODE", "PAUSE"}}, true},
        {"stop", "OK", {{"MODE", "STOP"}}, true},
        {"stop at end", "OK", {{"MODE", "STOP"}, {"DONE", ""}}, true},
        {"stop unset", "OK", {{"MODE", "STOP"}, {"UNSET", ""}}, true},
        {"unknown word", "OK", {{"MODE", "SPIN"}}, true},
        {"no MODE", "OK", {{"POS", "0:00:01"}}, false},
    };
    // The expected modes of the six completing rows, in order; i advances only when check runs,
    // that is, for rows that complete. SPIN completes with PRS_Unset and logs the parse failure,
    // while a reply without MODE completes nothing.
    const int modes[] = {PRS_Going, PRS_Paused, PRS_Stopped, PRS_StoppedAtEnd, PRS_Unset, PRS_Unset};
    size_t i = 0;
    LogCapture log;
    runReplies<RcCmd_STATUS_MODE>(
        rows, [] { return new RcCmd_STATUS_MODE(kZone); },
        [&](const Reply&, RcCmd_STATUS_MODE& c) { EXPECT_EQ(c.mode(), modes[i++]); });
    EXPECT_TRUE(log.contains("RcCmd_STATUS_MODE::HandleAck_OK -failed to parse <MODE>{PLAY|PAUSE|STOP}"));
}

TEST(PlayoutCommands, StatusReadsOfSourcePositionFlagsAndLevels) {
    LogCapture log;
    // An unknown SOURCE word reads as -1 but still completes with its INFO; without INFO nothing
    // completes and the parse failure is logged.
    runReplies<RcCmd_STATUS_SOURCE>(
        {{"CD without info", "OK", {{"SOURCE", "CD"}, {"INFO", ""}}, true},
         {"unknown source", "OK", {{"SOURCE", "TAPE"}, {"INFO", "x"}}, true},
         {"no INFO", "OK", {{"SOURCE", "CD"}}, false}},
        [] { return new RcCmd_STATUS_SOURCE(kZone); },
        [](const Reply& row, RcCmd_STATUS_SOURCE& c) {
            EXPECT_EQ(c.sourceType(), row.params[0].value == "CD" ? MST_CD : -1);
            EXPECT_EQ(c.info(), row.params[1].value);
        });
    EXPECT_TRUE(log.contains("failed to parse <SOURCE>media_src_type<INFO>media_src_spec"));

    runReplies<RcCmd_STATUS_POS>(
        {{"whole seconds", "OK", {{"POS", "0:00:07"}}, true},
         {"with msecs", "OK", {{"POS", "0:00:07"}, {"MSECS", "500"}}, true},
         {"no POS", "OK", {{"MSECS", "500"}}, false}},
        [] { return new RcCmd_STATUS_POS(kZone); },
        [](const Reply& row, RcCmd_STATUS_POS& c) {
            // POS 0:00:07 is 7 seconds; MSECS 500 becomes 500000 microseconds, and without MSECS
            // the fraction is 0.
            EXPECT_EQ(c.position().totalSeconds(), 7u);
            EXPECT_EQ(c.position().microseconds(), row.params.size() == 2 ? 500000u : 0u);
        });

    // FLAG must follow PLAY; without it the reply completes nothing.
    runReplies<RcCmd_STATUS_PLAY_FLAG>(
        {{"random on", "OK", {{"PLAY", ""}, {"FLAG", ""}, {"RANDOM", "ON"}, {"REPEAT", "OFF"}}, true},
         {"FLAG missing", "OK", {{"PLAY", ""}, {"RANDOM", "ON"}, {"REPEAT", "OFF"}}, false}},
        [] { return new RcCmd_STATUS_PLAY_FLAG(kZone); },
        [](const Reply&, RcCmd_STATUS_PLAY_FLAG& c) {
            EXPECT_TRUE(c.random());
            EXPECT_FALSE(c.repeat());
        });

    const std::vector<TestParam> level{
        {"PLAY", ""}, {"LEVEL", "80"}, {"BALANCE", "-3"}, {"MUTE", "ON"}, {"FIXED", "NO"}};
    // The level reply starts with an empty PLAY; dropping it (begin() + 1) leaves a reply that
    // completes nothing.
    runReplies<RcCmd_STATUS_PLAY_LEVEL>(
        {{"all fields", "OK", level, true}, {"no PLAY", "OK", {level.begin() + 1, level.end()}, false}},
        [] { return new RcCmd_STATUS_PLAY_LEVEL(kZone); },
        [](const Reply&, RcCmd_STATUS_PLAY_LEVEL& c) {
            EXPECT_EQ(c.level(), 80);
            EXPECT_EQ(c.balance(), -3);
            EXPECT_TRUE(c.mute());
            EXPECT_FALSE(c.fixed());
        });
}

TEST(PlayoutCommands, LevelChangeReply) {
    LogCapture log;
    // A mute word other than ON or OFF still completes: mute reads false and the failure is
    // logged, while level and balance come from the reply.
    runReplies<RcCmd_PLAY_LEVEL>(
        {{"bad mute word", "OK", {{"PLAY", ""}, {"LEVEL", "30"}, {"BALANCE", "1"}, {"MUTE", "MAYBE"}}, true}},
        [] { return new RcCmd_PLAY_LEVEL(kZone, VC_SetToVal, 30, 0, 0, 0, false); },
        [](const Reply&, RcCmd_PLAY_LEVEL& c) {
            EXPECT_EQ(c.level(), 30);
            EXPECT_EQ(c.balance(), 1);
            EXPECT_FALSE(c.mute());
        });
    EXPECT_TRUE(log.contains("RcCmd_PLAY_LEVEL::HandleAck_OK - failed to parse <MUTE>{ON|OFF}"));
}

TEST(PlayoutCommands, UnderrunCountersAndSkipPositions) {
    // Three groups, UNDERRUN, DROP and TIME, each followed by TOTAL and TRACK, give six counters
    // in that order; renaming DROP to DRIP breaks the reply.
    std::vector<TestParam> underrun{{"UNDERRUN", ""}, {"TOTAL", "1"}, {"TRACK", "2"},
                                    {"DROP", ""},     {"TOTAL", "3"}, {"TRACK", "4"},
                                    {"TIME", ""},     {"TOTAL", "5"}, {"TRACK", "-6"}};
    std::vector<TestParam> damaged = underrun;
    damaged[3].tag = "DRIP";
    runReplies<RcCmd_STATUS_UNDERRUN>(
        {{"six counters", "OK", underrun, true}, {"DROP misspelt", "OK", damaged, false}},
        [] { return new RcCmd_STATUS_UNDERRUN(kZone); },
        [](const Reply&, RcCmd_STATUS_UNDERRUN& c) {
            const int want[] = {1, 2, 3, 4, 5, -6};
            for (int i = 0; i < 6; ++i) EXPECT_EQ(c.counters()[i], want[i]);
        });
    int counters[6];
    std::unique_ptr<Packet> p = ackPacket("OK", damaged);
    // Calls parse directly from position 2 on the damaged packet to see what it leaves in the
    // array when it fails.
    EXPECT_FALSE(RcCmd_STATUS_UNDERRUN::parse(*p, 2, counters));
    EXPECT_EQ(counters[0], 1);  // read before the mismatch
    EXPECT_EQ(counters[2], 0);  // read as 0 after it

    LogCapture log;
    // The skip reply takes POS from an OK or a WARNING: 0:01:05 is 65 seconds and 0:03:00 is 180.
    // LEN alone completes nothing and is logged as unexpected.
    runReplies<RcCmd_PLAY_SKIP>(
        {{"OK with POS", "OK", {{"POS", "0:01:05"}}, true},
         {"WARNING with POS", "WARNING", {{"MESSAGE", "01 end"}, {"POS", "0:03:00"}}, true},
         {"OK without POS", "OK", {{"LEN", "0:03:00"}}, false}},
        [] { return new RcCmd_PLAY_SKIP(kZone, -1, true); },
        [](const Reply& row, RcCmd_PLAY_SKIP& c) {
            EXPECT_EQ(c.position(), std::string(row.kind) == "OK" ? 65 : 180);
        });
    EXPECT_TRUE(log.contains("RcCmd_PLAY_SKIP::HandleAck_ -unexpected parameter LEN arg 0:03:00"));
}

TEST(PlayoutCommands, SelectReplies) {
    LogCapture log;
    // An OK reads ID, ORIG, NUM, TOTAL, LEN (0:03:20 is 200 seconds) and COMPR, and logs the
    // unknown X. A WARNING reads only NUM and TOTAL, so compr stays -1. OK without ID and WARNING
    // without NUM complete nothing.
    runReplies<RcCmd_SELECT_TRACK>(
        {{"OK",
          "OK",
          {{"ID", "17"},
           {"ORIG", "5"},
           {"NUM", "2"},
           {"TOTAL", "9"},
           {"LEN", "0:03:20"},
           {"COMPR", "3"},
           {"X", "y"}},
          true},
         {"WARNING", "WARNING", {{"MESSAGE", "01 out of range"}, {"NUM", "9"}, {"TOTAL", "9"}}, true},
         {"OK without ID", "OK", {{"NUM", "2"}}, false},
         {"WARNING without NUM", "WARNING", {{"MESSAGE", "01 x"}, {"TOTAL", "9"}}, false}},
        [] { return new RcCmd_SELECT_TRACK(kZone, "NUM", 2); },
        [](const Reply& row, RcCmd_SELECT_TRACK& c) {
            if (std::string(row.kind) == "OK") {
                EXPECT_EQ(c.trackId(), 17);
                EXPECT_EQ(c.orig(), 5);
                EXPECT_EQ(c.num(), 2);
                EXPECT_EQ(c.length().totalSeconds(), 200u);
                EXPECT_EQ(c.compr(), 3);
            } else {
                EXPECT_EQ(c.num(), 9);
                EXPECT_EQ(c.compr(), -1);
            }
            EXPECT_EQ(c.total(), 9);
        });
    EXPECT_TRUE(log.contains("RcCmd_SELECT_TRACK::HandleAck_OK - impossible parameter X argument y"));

    // A WARNING completes when PREV and NEXT follow the message, but not when TOTAL comes first.
    runReplies<RcCmd_SELECT_SKIPorNUM>(
        {{"OK", "OK", {{"ID", "100663297"}, {"NUM", "3"}, {"TOTAL", "12"}}, true},
         {"WARNING with neighbours",
          "WARNING",
          {{"MESSAGE", "01 no such"}, {"PREV", "4"}, {"NEXT", "6"}},
          true},
         {"WARNING with TOTAL first", "WARNING", {{"MESSAGE", "01 no such"}, {"TOTAL", "9"}}, false}},
        [] { return new RcCmd_SELECT_SKIPorNUM(kZone, "MEDIA", "NUM", 5, 0); },
        [](const Reply& row, RcCmd_SELECT_SKIPorNUM& c) {
            if (std::string(row.kind) == "OK") {
                EXPECT_EQ(c.itemId(), 100663297);
                EXPECT_EQ(c.num(), 3);
                EXPECT_EQ(c.total(), 12);
            } else {
                EXPECT_EQ(c.prev(), 4);
                EXPECT_EQ(c.next(), 6);
            }
        });

    // An OK reads back the id (83886082 is 0x05000002) and LEN 0:30:00 as 1800 seconds. An ERROR
    // completes too, leaving the reply fields unread.
    runReplies<RcCmd_SELECT_ID>(
        {{"OK",
          "OK",
          {{"ID", "83886082"},
           {"NUM", "1"},
           {"ORIG", "4"},
           {"TOTAL", "7"},
           {"LEN", "0:30:00"},
           {"TYPE", "SPLIST"}},
          true},
         {"no ID", "OK", {{"NUM", "1"}}, false},
         {"ERROR", "ERROR", {{"MESSAGE", "02 no such playlist"}}, true}},
        [] { return new RcCmd_SELECT_ID(kZone, 0x05000002, true, 0, nullptr); },
        [](const Reply& row, RcCmd_SELECT_ID& c) {
            if (std::string(row.kind) != "OK") {
                EXPECT_EQ(c.itemId(), 0);  // as built
                return;
            }
            EXPECT_EQ(c.itemId(), 0x05000002);
            EXPECT_EQ(c.orig(), 4);
            EXPECT_EQ(c.total(), 7);
            EXPECT_EQ(c.length().totalSeconds(), 1800u);
            EXPECT_EQ(c.type(), "SPLIST");
        });
}

TEST(PlayoutCommands, SelectSourceReply) {
    LogCapture log;
    auto make = [] {
        return new RcCmd_SELECT_SOURCE(kZone, MST_CD, "", SLK_MEDIA, 0, 0, SB_NUM, 1, false, nullptr);
    };
    // In order, SOURCE TRACKDB, MEDIA with ID 12, and TRACK with NUM 3 and ORIG 5 fill every field
    // and log nothing.
    runReplies<RcCmd_SELECT_SOURCE>(
        {{"in order",
          "OK",
          {{"SOURCE", "TRACKDB"}, {"MEDIA", ""}, {"ID", "12"}, {"TRACK", ""}, {"NUM", "3"}, {"ORIG", "5"}},
          true}},
        make, [](const Reply&, RcCmd_SELECT_SOURCE& c) {
            EXPECT_EQ(c.sourceType(), MST_TRACKDB);
            EXPECT_EQ(c.mediaId(), 12u);
            EXPECT_EQ(c.trackNum(), 3u);
            EXPECT_EQ(c.origNum(), 5u);
        });
    EXPECT_EQ(log.text(), "");
    // Out of place: the unknown VINYL reads as -1, an ID ahead of MEDIA is not taken (media id 0),
    // ORIG after a TRACK with no NUM stays 0, and these problems and the stray COLOUR are logged,
    // yet the reply still completes. Without SOURCE nothing completes.
    runReplies<RcCmd_SELECT_SOURCE>(
        {{"out of place",
          "OK",
          {{"SOURCE", "VINYL"}, {"ID", "12"}, {"MEDIA", ""}, {"TRACK", ""}, {"ORIG", "5"}, {"COLOUR", "red"}},
          true},
         {"no SOURCE", "OK", {{"MEDIA", ""}, {"ID", "12"}}, false}},
        make, [](const Reply&, RcCmd_SELECT_SOURCE& c) {
            EXPECT_EQ(c.sourceType(), -1);
            EXPECT_EQ(c.mediaId(), 0u);
            EXPECT_EQ(c.origNum(), 0u);
        });
    EXPECT_TRUE(log.contains("RcCmd_SELECT_SOURCE::HandleAck_OK -  Unknown SOURCE type `VINYL'"));
    EXPECT_TRUE(log.contains("ID param should only occur immediately after MEDIA param"));
    EXPECT_TRUE(log.contains("RcCmd_SELECT_SOURCE::HandleAck_OK - illegal parameter COLOUR argument red"));
}

TEST(PlayoutCommands, TrackAndContainerStatus) {
    // STATUS_TRACK needs ID before it completes; its reply gives number, original number, name and
    // artist.
    runReplies<RcCmd_STATUS_TRACK>(
        {{"all fields",
          "OK",
          {{"ID", "17"},
           {"NUM", "2"},
           {"ORIG", "5"},
           {"LEN", "0:03:20"},
           {"NAME", "Song"},
           {"ARTIST", "Abba"}},
          true},
         {"no ID", "OK", {{"NAME", "Song"}}, false}},
        [] { return new RcCmd_STATUS_TRACK(kZone, nullptr); },
        [](const Reply&, RcCmd_STATUS_TRACK& c) {
            EXPECT_EQ(c.trackId(), 17);
            EXPECT_EQ(c.num(), 2);
            EXPECT_EQ(c.orig(), 5);
            EXPECT_EQ(c.name(), "Song");
            EXPECT_EQ(c.artist(), "Abba");
        });
    // STATUS_PLAY needs the leading PLAY, after which TYPE, ID and TOTAL are read.
    runReplies<RcCmd_STATUS_PLAY>(
        {{"album", "OK", {{"PLAY", ""}, {"TYPE", "MEDIA"}, {"ID", "9"}, {"TOTAL", "12"}}, true},
         {"no PLAY", "OK", {{"TYPE", "MEDIA"}, {"ID", "9"}}, false}},
        [] { return new RcCmd_STATUS_PLAY(kZone, nullptr); },
        [](const Reply&, RcCmd_STATUS_PLAY& c) {
            EXPECT_EQ(c.type(), "MEDIA");
            EXPECT_EQ(c.itemId(), 9);
            EXPECT_EQ(c.total(), 12);
        });
}

TEST(PlayoutCommands, FailuresCompleteWithTheFieldsAsBuilt) {
    std::unique_ptr<RcCmd_STATUS_PLAY_LEVEL> cmd(new RcCmd_STATUS_PLAY_LEVEL(kZone));
    Probe<RcCmd_STATUS_PLAY_LEVEL> probe;
    cmd->setCallback(probe.callback());
    // RXD is handled but leaves the command pending, with no callback.
    EXPECT_TRUE(acknowledge(*cmd, "RXD", {}));
    EXPECT_TRUE(cmd->isPending());
    // The ERROR that follows completes the command once, with code ERROR and number 7. Fields that
    // no reply set keep their built values: level 100 and fixed true.
    EXPECT_TRUE(acknowledge(*cmd, "ERROR", {{"MESSAGE", "07 zone busy"}}, 7));
    ASSERT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.result.code, GWCmdResult::ERROR);
    EXPECT_EQ(probe.result.num, 7);
    EXPECT_EQ(cmd->level(), 100);
    EXPECT_TRUE(cmd->fixed());
}

}  // namespace
