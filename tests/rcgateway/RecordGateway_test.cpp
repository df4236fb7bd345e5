/*
 * Table-driven tests drive the RecordGateway for drive 2 through the fixture's started Gateway. A
 * call on rg() queues a request on the FakeTransport, and requests() shows that request as text.
 * answerLast, failLast and update feed a reply or an UPDATE back through the Gateway to the
 * RecordGateway, which updates its mirror of the drive (disc type, media id, tracks, user, drive
 * state, record state, progress) and reports to the recording listener. The listener's calls are
 * then compared. Many rows run in sequence on the same gateway, so a later row can depend on the
 * state an earlier one left.
 */
#include "RecordGateway.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BrowseTestServer.h"
#include "CmdGateway.h"
#include "Packet.h"
#include "RecordGatewayFixture.h"

namespace {

// start is called again for each row because the server version picks the encoding. For example,
// get_encodings sends a CONFIG read on 01.03 but STATUS COMPR on 01.02.
TEST_F(RecordGatewayTest, RequestEncodings) {
    struct Row {
        const char* name;
        const char* version;
        std::function<void(RecordGateway*)> send;
        const char* expect;
    };
    // Before 01.03, CD updates take two requests, one for TRAY and one for MEDIA, instead of a
    // single UPDATE CD request. Passing true as set_updates_cd's second argument forces that
    // two-request form even on 01.04. Record updates ask for EVERY 50 when switched on and EVERY 0
    // when switched off.
    const Row rows[] = {
        {"record flagged tracks", "01.04",
         [](RecordGateway* g) {
             // The flags pick tracks by position counted from 1, so true, false, true sends TRACK
             // 1 and TRACK 3. An encoding of 0 leaves COMPR out.
             g->record_start({true, false, true}, 0);
         },
         "RECORD server <CD>2<TRACK>1<TRACK>3"},
        {"record whole disc", "01.04", [](RecordGateway* g) { g->record_start(1, 0, 0); },
         "RECORD server <CD>2"},
        {"record range with encoding", "01.04", [](RecordGateway* g) { g->record_start(2, 5, 7); },
         "RECORD server <CD>2<COMPR>7<FROM>2<TO>5"},
        {"record nothing flagged", "01.04",
         [](RecordGateway* g) {
             // With no track flagged, no TRACK tag is sent, but the nonzero encoding still adds
             // COMPR 3.
             g->record_start({false, false}, 3);
         },
         "RECORD server <CD>2<COMPR>3"},
        {"abort", "01.04", [](RecordGateway* g) { g->record_stop(); }, "RECORD server <CD>2<ABORT>"},
        {"open", "01.04", [](RecordGateway* g) { g->eject_cd(true, false); }, "RECORD server <CD>2<OPEN>"},
        {"close", "01.04", [](RecordGateway* g) { g->eject_cd(false, false); }, "RECORD server <CD>2<CLOSE>"},
        {"toggle", "01.04", [](RecordGateway* g) { g->eject_cd(true, true); }, "RECORD server <CD>2<TOGGLE>"},
        {"cd updates on 01.03", "01.03", [](RecordGateway* g) { g->set_updates_cd(true, false); },
         "STATUS server <UPDATE><CD>2<SET>ON"},
        {"cd updates off", "01.04", [](RecordGateway* g) { g->set_updates_cd(false, false); },
         "STATUS server <UPDATE><CD>2<SET>OFF"},
        {"cd updates on 01.02", "01.02", [](RecordGateway* g) { g->set_updates_cd(true, false); },
         "STATUS server <UPDATE><CD><TRAY>ON | STATUS server <UPDATE><CD><MEDIA>ON"},
        {"cd updates forced old", "01.04", [](RecordGateway* g) { g->set_updates_cd(false, true); },
         "STATUS server <UPDATE><CD><TRAY>OFF | STATUS server <UPDATE><CD><MEDIA>OFF"},
        {"record updates on", "01.04", [](RecordGateway* g) { g->set_updates(true); },
         "STATUS server <UPDATE><CD><RECORD>ON<EVERY>50"},
        {"record updates off", "01.04", [](RecordGateway* g) { g->set_updates(false); },
         "STATUS server <UPDATE><CD><RECORD>OFF<EVERY>0"},
        {"drive status", "01.04", [](RecordGateway* g) { g->enquire_CD(); }, "STATUS server <CD>2"},
        {"record status", "01.04", [](RecordGateway* g) { g->record_status(); },
         "STATUS server <CD>2<RECORD>"},
        {"cd data", "01.04", [](RecordGateway* g) { g->get_cddata(true); }, "STATUS server <CD>2<MEDIA>"},
        {"encodings on 01.03", "01.03", [](RecordGateway* g) { g->get_encodings(); },
         "CONFIG server <READ>RecordEncodings<ITEM>Audio"},
        {"encodings on 01.02", "01.02", [](RecordGateway* g) { g->get_encodings(); },
         "STATUS server <COMPR>AUDIO"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Restarting also clears the sent list, so requests() holds only this row's request or
        // requests.
        start(row.version);
        row.send(rg());
        EXPECT_EQ(row.expect, requests());
    }
}

// Each acknowledgement reaches the listener with the id its request returned and the drive number.
TEST_F(RecordGatewayTest, AcknowledgementsReachTheListener) {
    // Each row checks which listener method the acknowledgement reaches, with the command id the
    // request returned, drive 2 and the result code.
    struct Row {
        const char* name;
        std::function<int(RecordGateway*)> send;
        Params reply;  // empty: an ERROR acknowledgement
        const char* op;
    };
    const Row rows[] = {
        {"record",
         [](RecordGateway* g) { return g->record_start(1, 0, 0); },
         {{"RECORD", ""}, {"CD", "2"}, {"TOTAL", "12"}, {"FAILED", "1"}, {"LEFT", "11"}},
         "ack_record_cd"},
        {"record refused", [](RecordGateway* g) { return g->record_start(1, 0, 0); }, {}, "ack_record_cd"},
        {"abort", [](RecordGateway* g) { return g->record_stop(); }, {{"RECORD", ""}}, "ack_record_stop"},
        {"abort refused", [](RecordGateway* g) { return g->record_stop(); }, {}, "ack_record_stop"},
        {"eject", [](RecordGateway* g) { return g->eject_cd(true, false); }, {{"RECORD", ""}}, "ack_eject"},
        {"eject refused", [](RecordGateway* g) { return g->eject_cd(false, true); }, {}, "ack_eject"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rcb_.calls.clear();
        const int id = row.send(rg());
        if (row.reply.empty()) {
            // The fixture's default failure message starts with "07", and the test expects
            // result.num to be 7 below.
            failLast();
        } else {
            answerLast(row.reply);
        }
        ASSERT_EQ(Strings{row.op}, rcb_.ops());
        const auto& call = rcb_.calls[0];
        EXPECT_EQ(id, call.cmdId);
        EXPECT_EQ(2, call.drive);
        EXPECT_EQ(row.reply.empty() ? GWCmdResult::ERROR : GWCmdResult::OK, call.result.code);
        if (row.reply.empty()) {
            EXPECT_EQ(7, call.result.num);
        }
    }
    // After every answered or refused request in the table, the CmdGateway holds no registered
    // command.
    EXPECT_EQ(0, gw_->getCmdGateway()->numRegistered());
}

// A record reply must start with RECORD followed by a CD tag for this drive. After that, TOTAL,
// FAILED and LEFT may come in any order, and any that are absent are reported as 0. An unknown tag
// is logged and skipped. Another drive, a missing CD tag, or CD before RECORD makes the handler
// fail: CmdGateway logs the failure and the listener hears nothing.
TEST_F(RecordGatewayTest, RecordReplies) {
    struct Row {
        const char* name;
        Params reply;
        bool callsBack;
        int total, failed, left;
        const char* warn;
    };
    const Row rows[] = {
        {"counts",
         {{"RECORD", ""}, {"CD", "2"}, {"TOTAL", "12"}, {"FAILED", "1"}, {"LEFT", "11"}},
         true,
         12,
         1,
         11,
         nullptr},
        {"counts in any order",
         {{"RECORD", ""}, {"CD", "2"}, {"LEFT", "4"}, {"TOTAL", "5"}},
         true,
         5,
         0,
         4,
         nullptr},
        {"unknown tag skipped",
         {{"RECORD", ""}, {"CD", "2"}, {"BOGUS", "1"}, {"TOTAL", "3"}},
         true,
         3,
         0,
         0,
         "RcCmd_RECORD_CD::HandleAck_OK  - unexpected parameter BOGUS"},
        {"another drive",
         {{"RECORD", ""}, {"CD", "1"}, {"TOTAL", "3"}},
         false,
         0,
         0,
         0,
         "CmdGateway::HandleAck - handler failed for ACK seq char"},
        {"no drive", {{"RECORD", ""}, {"TOTAL", "3"}}, false, 0, 0, 0, "handler failed"},
        {"not a record reply", {{"CD", "2"}, {"RECORD", ""}}, false, 0, 0, 0, "handler failed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rcb_.calls.clear();
        LogCapture log;
        rg()->record_start(1, 0, 0);
        answerLast(row.reply);
        if (row.warn) {
            EXPECT_TRUE(log.contains(row.warn)) << log.text();
        }
        const auto acks = rcb_.of("ack_record_cd");
        ASSERT_EQ(row.callsBack ? 1u : 0u, acks.size());
        if (!row.callsBack) continue;
        // The listener call's a, b and c carry total, failed and left.
        EXPECT_EQ(row.total, acks[0].a);
        EXPECT_EQ(row.failed, acks[0].b);
        EXPECT_EQ(row.left, acks[0].c);
    }
    // Even replies whose handler failed leave no command registered.
    EXPECT_EQ(0, gw_->getCmdGateway()->numRegistered());
}

// A recording starts with fresh progress.
TEST_F(RecordGatewayTest, RecordStartResetsTheProgress) {
    // The disc id 1234 loaded here matches the MEDIA ID in the report, so the report is taken
    // without a mismatch.
    loadDisc();
    update({{"CD", "2"},
            {"RECORD", ""},
            {"LEFT", "-5"},
            {"TRACK", ""},
            {"INDEX", "2"},
            {"ID", "77"},
            {"TIME", "10"},
            {"LEFT", "20"},
            {"NUM", "1"},
            {"TOTAL", "3"},
            {"MEDIA", ""},
            {"ID", "1234"},
            {"TIME", "40"},
            {"LEFT", "50"}});
    ASSERT_EQ(77, rg()->progress().trid);
    // The progress is cleared when record_start is called, before any answer arrives.
    rg()->record_start(1, 0, 0);
    EXPECT_EQ(0, rg()->progress().trid);
    EXPECT_EQ(0, rg()->progress().rtleft);
    EXPECT_EQ(0, rg()->progress().mleft);
}

// One expected snapshot of the drive mirror, as read back through the RecordGateway getters.
struct Contents {
    int type;
    uint32_t mediaId;
    int numTracks;
    GWDest user;
    int driveState;
};

// get_user fills both the user and the drive state and returns true in every case these tests
// reach.
void expectContents(const RecordGateway& g, const Contents& c) {
    GWDest user;
    int state = -1;
    EXPECT_TRUE(g.get_user(user, state));
    EXPECT_EQ(c.type, g.cd_type());
    EXPECT_EQ(c.mediaId, g.media_id());
    EXPECT_EQ(c.numTracks, g.num_tracks());
    EXPECT_EQ(c.user, user);
    EXPECT_EQ(c.driveState, state);
}

// Each row first loads disc "77", so a reply that leaves the drive empty or unidentified visibly
// clears the old id. Every reply, refused or not, produces cd_changed then cd_info, and cd_info's
// flags are 7 in every row. After NONE the other tags are ignored. USER Z2 maps to {1, 1}, TRACKDB
// maps to {2, 0}, and any other or missing user maps to {3, 0}. INFO values other than PLAYING and
// RECORDING read as CD_IDLE. A disc id of 3000000000 is kept as an unsigned 32-bit value.
TEST_F(RecordGatewayTest, DriveStatusRepliesFillTheMirror) {
    struct Row {
        const char* name;
        Params reply;  // empty: an ERROR acknowledgement
        Contents expect;
    };
    const Row rows[] = {
        {"empty drive, the rest ignored",
         {{"CD", "2"}, {"NONE", ""}, {"ID", "5"}, {"INFO", "PLAYING"}},
         {CD_NONE, 0, 0, {3, 0}, CD_IDLE}},
        {"audio disc in zone use",
         {{"CD", "2"}, {"AUDIO", "12"}, {"ID", "1234"}, {"CAN", "PLAY"}, {"USER", "Z2"}, {"INFO", "PLAYING"}},
         {CD_AUDIO, 1234, 12, {1, 1}, CD_PLAYING}},
        {"audio disc recording",
         {{"CD", "2"}, {"AUDIO", "3"}, {"USER", "TRACKDB"}, {"INFO", "RECORDING"}},
         {CD_AUDIO, 0, 3, {2, 0}, CD_RECORDING}},
        {"unknown user and state",
         {{"CD", "2"}, {"AUDIO", "3"}, {"USER", "someone"}, {"INFO", "BUSY"}},
         {CD_AUDIO, 0, 3, {3, 0}, CD_IDLE}},
        {"other disc", {{"CD", "2"}, {"DATA", "1"}, {"ID", "9"}}, {CD_OTHER, 0, 0, {3, 0}, CD_IDLE}},
        {"a zone number at the bottom of the int range",
         {{"CD", "2"}, {"AUDIO", "1"}, {"USER", "Z-2147483648"}},
         {CD_AUDIO, 0, 1, {1, INT_MIN}, CD_IDLE}},
        {"audio disc whose id is above the int range",
         {{"CD", "2"}, {"AUDIO", "12"}, {"ID", "3000000000"}},
         {CD_AUDIO, 3000000000u, 12, {3, 0}, CD_IDLE}},
        {"refused", {}, {CD_NONE, 0, 0, {3, 0}, CD_IDLE}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        loadDisc("77");  // a different disc known before
        rg()->enquire_CD();
        // enquire_CD marks the contents pending and clears the media id as soon as it sends,
        // before any answer.
        EXPECT_EQ(CD_PENDING, rg()->cd_type());
        EXPECT_EQ(0, rg()->media_id());
        if (row.reply.empty()) {
            failLast();
        } else {
            answerLast(row.reply);
        }
        expectContents(*rg(), row.expect);
        ASSERT_EQ((Strings{"cd_changed", "cd_info"}), rcb_.ops());
        EXPECT_EQ(row.expect.type, rcb_.calls[0].a);
        EXPECT_EQ(row.expect.mediaId, rcb_.calls[0].b);
        const auto& info = rcb_.calls[1];
        EXPECT_EQ(7, info.c);
        EXPECT_EQ(row.expect.type, info.a);
        EXPECT_EQ(row.expect.mediaId, info.b);
        EXPECT_EQ(row.expect.user, info.user);
        EXPECT_EQ(row.expect.driveState, info.driveState);
    }
}

// A reply of the wrong shape completes nothing: the contents stay pending.
TEST_F(RecordGatewayTest, UnreadableDriveStatusLeavesTheContentsPending) {
    rg()->enquire_CD();
    // Without a leading CD tag the reply is not accepted. No listener call is made, yet the
    // command is still unregistered.
    answerLast({{"AUDIO", "3"}});
    EXPECT_EQ(CD_PENDING, rg()->cd_type());
    EXPECT_TRUE(rcb_.calls.empty());
    EXPECT_EQ(0, gw_->getCmdGateway()->numRegistered());
}

// The rows share one gateway, and record_state is reported only when the state changes. When TRACK
// and NONE both appear, NONE leaves the state stopped. A refusal, or a reply with nothing after CD
// and RECORD, also leaves it stopped; in the last row it was already stopped, so nothing is
// reported.
TEST_F(RecordGatewayTest, RecordStatusRepliesSetTheRecordState) {
    struct Row {
        const char* name;
        Params reply;  // empty: an ERROR acknowledgement
        int state;
        bool reported;  // the state changed
    };
    const Row rows[] = {
        {"recording", {{"CD", "2"}, {"RECORD", ""}, {"TRACK", "3"}, {"POS", "20"}}, CD_RECORDING, true},
        {"still recording", {{"CD", "2"}, {"RECORD", ""}, {"POS", "25"}}, CD_RECORDING, false},
        {"stopped", {{"CD", "2"}, {"RECORD", ""}, {"NONE", ""}}, CD_STOPPED, true},
        {"track then none", {{"CD", "2"}, {"RECORD", ""}, {"TRACK", "3"}, {"NONE", ""}}, CD_STOPPED, false},
        {"recording again", {{"CD", "2"}, {"RECORD", ""}, {"TRACK", "1"}}, CD_RECORDING, true},
        {"refused counts as stopped", {}, CD_STOPPED, true},
        {"nothing after the tags", {{"CD", "2"}, {"RECORD", ""}}, CD_STOPPED, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rcb_.calls.clear();
        rg()->record_status();
        if (row.reply.empty()) {
            failLast();
        } else {
            answerLast(row.reply);
        }
        EXPECT_EQ(row.state, rg()->record_state());
        const auto states = rcb_.of("record_state");
        ASSERT_EQ(row.reported ? 1u : 0u, states.size());
        if (row.reported) {
            EXPECT_EQ(row.state, states[0].c);
        }
    }
    // A reply of the wrong shape leaves the state alone.
    rg()->record_status();
    // Without RECORD after CD, the reply is not read as a record status, and the stopped state
    // stays.
    answerLast({{"CD", "2"}, {"TRACK", "1"}});
    EXPECT_EQ(CD_STOPPED, rg()->record_state());
}

// A successful subscription is followed by the matching status query; a failed one is not.
TEST_F(RecordGatewayTest, SubscriptionsFollowUpWithAQuery) {
    struct Row {
        const char* name;
        const char* version;
        std::function<int(RecordGateway*)> send;
        Strings replies;  // "OK" or "ERROR" for each request of the subscription
        const char* op;
        int code;
        const char* followUp;  // the request sent after the subscription's replies; "" none
    };
    // Result codes here are 0 for OK, 1 for WARNING and 2 for ERROR. In the two-request form, any
    // failed reply gives 2, whichever one fails. A successful subscription is followed by a drive
    // or record status query. The exception is switching two-request CD updates off, which sends
    // no query, whereas switching single-request CD updates off on 01.04 still does.
    const Row rows[] = {
        {"cd updates",
         "01.04",
         [](RecordGateway* g) { return g->set_updates_cd(true, false); },
         {"OK"},
         "ack_updates_cd",
         0,
         "STATUS server <CD>2"},
        {"cd updates switched off",
         "01.04",
         [](RecordGateway* g) { return g->set_updates_cd(false, false); },
         {"OK"},
         "ack_updates_cd",
         0,
         "STATUS server <CD>2"},
        {"cd updates refused",
         "01.04",
         [](RecordGateway* g) { return g->set_updates_cd(true, false); },
         {"ERROR"},
         "ack_updates_cd",
         2,
         ""},
        {"old cd updates",
         "01.02",
         [](RecordGateway* g) { return g->set_updates_cd(true, false); },
         {"OK", "OK"},
         "ack_updates_cd",
         0,
         "STATUS server <CD>2"},
        {"old cd updates switched off",
         "01.02",
         [](RecordGateway* g) { return g->set_updates_cd(false, false); },
         {"OK", "OK"},
         "ack_updates_cd",
         0,
         ""},
        {"old cd updates, second refused",
         "01.02",
         [](RecordGateway* g) { return g->set_updates_cd(true, false); },
         {"OK", "ERROR"},
         "ack_updates_cd",
         2,
         ""},
        {"old cd updates, first refused",
         "01.02",
         [](RecordGateway* g) { return g->set_updates_cd(true, false); },
         {"ERROR", "OK"},
         "ack_updates_cd",
         2,
         ""},
        {"old cd updates, both refused",
         "01.02",
         [](RecordGateway* g) { return g->set_updates_cd(true, false); },
         {"ERROR", "WARNING"},
         "ack_updates_cd",
         2,
         ""},
        {"record updates",
         "01.04",
         [](RecordGateway* g) { return g->set_updates(true); },
         {"OK"},
         "ack_updates_record",
         0,
         "STATUS server <CD>2<RECORD>"},
        {"record updates refused",
         "01.04",
         [](RecordGateway* g) { return g->set_updates(true); },
         {"WARNING"},
         "ack_updates_record",
         1,
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.version);
        const int id = row.send(rg());
        // Every request of the subscription is sent at once, before any reply arrives.
        ASSERT_EQ(row.replies.size(), transport_.numSent());
        for (size_t i = 0; i < row.replies.size(); ++i) {
            auto p = transport_.sentPacket(i);
            if (row.replies[i] == "OK") {
                answerOK(transport_, *p, {});
            } else {
                // Failure acks are injected with the sequence character of the request they
                // answer, so each one pairs with its request.
                transport_.inject(ackFailText(p->GetOutSeqChar(), row.replies[i], "03 refused"));
            }
        }
        // Clearing before delivery leaves requests() showing only what the gateway sends in answer
        // to the replies.
        transport_.clearSent();
        transport_.deliverAll();
        const auto acks = rcb_.of(row.op);
        // Both replies of the two-request form are gathered into one acknowledgement.
        ASSERT_EQ(1u, acks.size());  // exactly one report, whatever the replies
        EXPECT_EQ(id, acks[0].cmdId);
        EXPECT_EQ(2, acks[0].drive);
        EXPECT_EQ(row.code, acks[0].result.code);
        EXPECT_EQ(row.followUp, requests());
    }
}

// The parameters of a recording report, as the UPDATE parser accepts them.
Params progressReport(const std::string& drive = "2") {
    // The first LEFT, before TRACK, gives rtleft. The TRACK block gives trindex, trid, ttime,
    // tleft, tnum and ttotal. The MEDIA block's ID is the disc the report names, followed by mtime
    // and mleft. Later tests edit positions 3 (TRACK), 5 (the track id) and 11 (the disc id).
    return {{"CD", drive}, {"RECORD", ""}, {"LEFT", "-5"}, {"TRACK", ""}, {"INDEX", "2"},
            {"ID", "77"},  {"TIME", "10"}, {"LEFT", "20"}, {"NUM", "1"},  {"TOTAL", "3"},
            {"MEDIA", ""}, {"ID", "1234"}, {"TIME", "40"}, {"LEFT", "50"}};
}

TEST_F(RecordGatewayTest, RecordUpdatesFollowTheRecording) {
    loadDisc();
    update(progressReport());
    // The first report moves the state to recording and reports that before the progress.
    EXPECT_EQ(CD_RECORDING, rg()->record_state());
    ASSERT_EQ((Strings{"record_state", "record_progress"}), rcb_.ops());
    EXPECT_EQ(CD_RECORDING, rcb_.calls[0].c);
    const RecordProgress& p = rcb_.calls[1].progress;
    // The rtleft of -5 shows that a negative remaining time passes through unchanged.
    EXPECT_EQ((std::vector<int>{-5, 2, 10, 20, 1, 3, 40, 50}),
              (std::vector<int>{p.rtleft, p.trindex, p.ttime, p.tleft, p.tnum, p.ttotal, p.mtime, p.mleft}));
    EXPECT_EQ(77u, p.trid);
    EXPECT_EQ(77, rg()->progress().trid);

    rcb_.calls.clear();
    update(progressReport());  // the state stays: only the progress is reported
    EXPECT_EQ(Strings{"record_progress"}, rcb_.ops());

    rcb_.calls.clear();
    // A report of RECORD with NONE stops the recording without clearing the stored progress.
    update({{"CD", "2"}, {"RECORD", ""}, {"NONE", ""}});
    EXPECT_EQ(CD_STOPPED, rg()->record_state());
    ASSERT_EQ(Strings{"record_state"}, rcb_.ops());
    EXPECT_EQ(CD_STOPPED, rcb_.calls[0].c);
    EXPECT_EQ(77, rg()->progress().trid);  // the last progress stays readable
}

// Reports the UPDATE parser would refuse, handed to the gateway directly.
TEST_F(RecordGatewayTest, MisshapenRecordReportsAreNotHandled) {
    loadDisc();
    Packet pkt;
    pkt.SetHeader("UPDATE", "server", kTestGatewayName);
    Params params = progressReport();
    // Renaming TRACK to TRACKS gives the report a tag the record parser does not accept.
    params[3].tag = "TRACKS";
    for (const TestParam& p : params) pkt.AddParam(p.tag, p.value);
    LogCapture log;
    // The packet is handed to HandleUpdate directly with code 518, mode 1 and drive 2, bypassing
    // the UPDATE parser that would refuse it.
    EXPECT_FALSE(rg()->HandleUpdate(pkt, 518, 1, 2, 0, 0, 0, 0));
    EXPECT_TRUE(log.contains("RecordGateway::HandleUpdate_Record parse failed param 15 <CD>nn<RECORD>"))
        << log.text();
    // The state changed before the report was read; rtleft came before the bad tag, the rest reads 0.
    EXPECT_EQ(CD_RECORDING, rg()->record_state());
    EXPECT_EQ(Strings{"record_state"}, rcb_.ops());
    const RecordProgress& p = rg()->progress();
    EXPECT_EQ(-5, p.rtleft);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0, 0}),
              (std::vector<int>{p.trindex, p.ttime, p.tleft, p.tnum, p.ttotal, p.mtime, p.mleft}));
    EXPECT_EQ(0u, p.trid);
}

TEST_F(RecordGatewayTest, RecordReportForAnotherDiscIsLoggedAndHandled) {
    // The drive holds disc 99 while the report names 1234. The mismatch is only logged: the state
    // and progress are still taken and reported.
    loadDisc("99");
    LogCapture log;
    update(progressReport());
    EXPECT_TRUE(log.contains("RecordGateway::HandleUpdate_Recordstored muid 99 != UPDATE muid 1234"))
        << log.text();
    EXPECT_EQ((Strings{"record_state", "record_progress"}), rcb_.ops());
}

// Track and disc ids of 2^31 and more are kept whole: the report's track, and the disc it names
// compared with the disc in the drive.
TEST_F(RecordGatewayTest, RecordReportsKeepIdsAboveTheIntRange) {
    // Disc id 2^31 is one past the int range.
    loadDisc("2147483648");
    Params report = progressReport();
    report[5].value = "3000000001";   // the track's id
    report[11].value = "2147483648";  // the disc in the drive
    LogCapture log;
    update(report);
    EXPECT_EQ(3000000001u, rg()->progress().trid);
    // The matching disc id logs nothing.
    EXPECT_EQ("", log.text());
    report[11].value = "2147483649";  // another disc
    update(report);
    // Both ids appear in the log as unsigned values.
    EXPECT_TRUE(
        log.contains("RecordGateway::HandleUpdate_Recordstored muid 2147483648 != UPDATE muid 2147483649"))
        << log.text();
}

// Each row restarts the gateway, and rows with discBefore load disc 1234. Opening the tray or
// losing the disc clears the mirror and reports it with flags 1, but only when a disc was known. A
// closing tray changes nothing. MEDIA sends a drive status query and leaves the contents pending
// without any listener call.
TEST_F(RecordGatewayTest, TrayAndDiscUpdates) {
    struct Row {
        const char* name;
        bool discBefore;
        Params update;
        Strings ops;          // listener calls
        int flags;            // of cd_info
        const char* request;  // sent in answer; "" none
        int type;             // afterwards
    };
    const Row rows[] = {
        {"tray opens on a disc",
         true,
         {{"CD", "2"}, {"TRAY", "OPEN"}},
         {"cd_changed", "cd_info"},
         1,
         "",
         CD_NONE},
        {"tray opens on nothing", false, {{"CD", "2"}, {"TRAY", "OPEN"}}, {}, 0, "", CD_NONE},
        {"tray closes", true, {{"CD", "2"}, {"TRAY", "CLOSE"}}, {}, 0, "", CD_AUDIO},
        {"a disc arrives", false, {{"CD", "2"}, {"MEDIA", ""}}, {}, 0, "STATUS server <CD>2", CD_PENDING},
        {"the disc goes", true, {{"CD", "2"}, {"NONE", ""}}, {"cd_changed", "cd_info"}, 1, "", CD_NONE},
        {"no disc goes", false, {{"CD", "2"}, {"NONE", ""}}, {}, 0, "", CD_NONE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        start();
        if (row.discBefore) loadDisc();
        update(row.update);
        EXPECT_EQ(row.ops, rcb_.ops());
        EXPECT_EQ(row.request, requests());
        EXPECT_EQ(row.type, rg()->cd_type());
        if (row.ops.empty()) continue;
        // cd_changed reports the emptied drive as type 0 with media id 0.
        EXPECT_EQ(0, rcb_.calls[0].a);
        EXPECT_EQ(0, rcb_.calls[0].b);
        const auto& info = rcb_.calls[1];
        EXPECT_EQ(row.flags, info.c);
        EXPECT_EQ(GWDest(3, 0), info.user);
        EXPECT_EQ(CD_IDLE, info.driveState);
        expectContents(*rg(), {CD_NONE, 0, 0, {3, 0}, CD_IDLE});
    }
}

// Each TYPE update rebuilds the mirror, and the listener is called only when something differs,
// with flags that vary by what changed. The CAN tag is ignored, and num_tracks stays 0 because
// TYPE updates carry no track count. Disc ids 2^31 and 2^31 + 1 are kept apart.
TEST_F(RecordGatewayTest, TypeUpdatesReportWhatChanged) {
    struct Row {
        const char* name;
        Params update;
        int flags;  // 0: nothing reported
        Contents expect;
    };
    // Each row follows the one before on the same drive, which starts empty.
    const Row rows[] = {
        {"audio disc in zone 2",
         {{"CD", "2"}, {"TYPE", "AUDIO"}, {"MEDIA", ""}, {"ID", "1234"}, {"USER", "Z2"}},
         3,
         {CD_AUDIO, 1234, 0, {1, 1}, CD_IDLE}},
        {"the same again",
         {{"CD", "2"}, {"TYPE", "AUDIO"}, {"MEDIA", ""}, {"ID", "1234"}, {"USER", "Z2"}},
         0,
         {CD_AUDIO, 1234, 0, {1, 1}, CD_IDLE}},
        {"now playing",
         {{"CD", "2"},
          {"TYPE", "AUDIO"},
          {"MEDIA", ""},
          {"ID", "1234"},
          {"CAN", "x"},
          {"USER", "Z2"},
          {"INFO", "PLAYING"}},
         4,
         {CD_AUDIO, 1234, 0, {1, 1}, CD_PLAYING}},
        {"recorded into the library",
         {{"CD", "2"},
          {"TYPE", "AUDIO"},
          {"MEDIA", ""},
          {"ID", "1234"},
          {"USER", "TRACKDB"},
          {"INFO", "RECORDING"}},
         6,
         {CD_AUDIO, 1234, 0, {2, 0}, CD_RECORDING}},
        {"another disc, same use",
         {{"CD", "2"},
          {"TYPE", "AUDIO"},
          {"MEDIA", ""},
          {"ID", "55"},
          {"USER", "TRACKDB"},
          {"INFO", "RECORDING"}},
         1,
         {CD_AUDIO, 55, 0, {2, 0}, CD_RECORDING}},
        {"emptied", {{"CD", "2"}, {"TYPE", "NONE"}}, 7, {CD_NONE, 0, 0, {3, 0}, CD_IDLE}},
        {"a disc whose id is 2^31",
         {{"CD", "2"}, {"TYPE", "AUDIO"}, {"MEDIA", ""}, {"ID", "2147483648"}},
         1,
         {CD_AUDIO, 2147483648u, 0, {3, 0}, CD_IDLE}},
        {"the disc after it",
         {{"CD", "2"}, {"TYPE", "AUDIO"}, {"MEDIA", ""}, {"ID", "2147483649"}},
         1,
         {CD_AUDIO, 2147483649u, 0, {3, 0}, CD_IDLE}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rcb_.calls.clear();
        update(row.update);
        expectContents(*rg(), row.expect);
        if (row.flags == 0) {
            EXPECT_TRUE(rcb_.calls.empty());
            continue;
        }
        ASSERT_EQ((Strings{"cd_changed", "cd_info"}), rcb_.ops());
        EXPECT_EQ(row.expect.type, rcb_.calls[0].a);
        EXPECT_EQ(row.expect.mediaId, rcb_.calls[0].b);
        EXPECT_EQ(row.flags, rcb_.calls[1].c);
        EXPECT_EQ(row.expect.user, rcb_.calls[1].user);
        EXPECT_EQ(row.expect.driveState, rcb_.calls[1].driveState);
    }
}

// A TYPE update replaces what a STATUS CD answer gave: the number of tracks becomes 0.
TEST_F(RecordGatewayTest, TypeUpdateForgetsTheTrackCount) {
    loadDisc();
    ASSERT_EQ(12, rg()->num_tracks());
    // The type, id and drive state match what loadDisc gave, so the track count drops from 12 to 0
    // without any listener call.
    update({{"CD", "2"}, {"TYPE", "AUDIO"}, {"MEDIA", ""}, {"ID", "1234"}, {"INFO", "STOPPED"}});
    EXPECT_EQ(0, rg()->num_tracks());
    EXPECT_TRUE(rcb_.calls.empty());
}

// HandleUpdate returns false and logs for a drive other than 2, for a code it does not handle, and
// for an unknown tray or track-database mode. The track-database row passes drive 0 and still
// reaches the mode check.
TEST_F(RecordGatewayTest, UpdatesTheGatewayRefuses) {
    struct Row {
        const char* name;
        int code;
        intptr_t mode, drive;
        const char* warn;
    };
    const Row rows[] = {
        {"another drive", 6, 0, 1, "RecordGateway::HandleUpdate - id 1 != id_ 2"},
        {"not a cd update", 3, 0, 2, "RecordGateway::HandleUpdate - cmd 3 != UPDATE_CD_xxx"},
        {"unknown tray mode", 6, 2, 2, "RecordGateway::HandleUpdate_Tray - unknown un 0"},
        {"unknown track-database mode", 5, 6, 0,
         "RecordGateway :: HandleUpdate_Trackdb error - unknown mode 6"},
    };
    // The packet carries no params, so every row is refused before any param would be read.
    Packet pkt;
    pkt.SetHeader("UPDATE", "server", kTestGatewayName);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        EXPECT_FALSE(rg()->HandleUpdate(pkt, row.code, row.mode, row.drive, 0, 0, 0, 0));
        EXPECT_TRUE(log.contains(row.warn)) << log.text();
    }
    // An unknown record mode keeps the state and is handled.
    LogCapture log;
    // An unknown record mode is logged, yet HandleUpdate returns true, the record state stays
    // stopped, and the listener hears nothing.
    EXPECT_TRUE(rg()->HandleUpdate(pkt, 518, 3, 2, 0, 0, 0, 0));
    EXPECT_TRUE(log.contains("RecordGateway::HandleUpdate_Record - unknown un 0"));
    EXPECT_EQ(CD_STOPPED, rg()->record_state());
    EXPECT_TRUE(rcb_.calls.empty());
}

// INFO MEDIA produces no listener call. items_changed combines the ITEM tags: Audio alone gives 1,
// Text with CoverArt gives 6, and RESET gives 7 with no ITEM tags and zero ids.
TEST_F(RecordGatewayTest, TrackDBUpdatesReachTheListener) {
    struct Row {
        const char* name;
        Params update;
        bool reported;
        int type;
        uint32_t items, media, track;
    };
    const Row rows[] = {
        {"a new album is not reported",
         {{"TRACKDB", ""}, {"INFO", "MEDIA"}, {"MEDIA", ""}, {"ID", "4"}},
         false,
         0,
         0,
         0,
         0},
        {"recorded",
         {{"TRACKDB", ""}, {"INFO", "RECORD"}, {"MEDIA", ""}, {"ID", "4"}, {"ITEM", "Audio"}},
         true,
         TDBU_RECORD,
         1,
         4,
         0},
        {"track altered",
         {{"TRACKDB", ""},
          {"INFO", "ALTER"},
          {"MEDIA", ""},
          {"ID", "4"},
          {"TRACK", ""},
          {"ID", "9"},
          {"ITEM", "Text"},
          {"ITEM", "CoverArt"}},
         true,
         TDBU_ALTER,
         6,
         4,
         9},
        {"reset", {{"TRACKDB", ""}, {"INFO", "RESET"}}, true, TDBU_RESET, 7, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rcb_.calls.clear();
        update(row.update);
        const auto calls = rcb_.of("trackdb_update");
        ASSERT_EQ(row.reported ? 1u : 0u, calls.size());
        if (!row.reported) continue;
        // The update names no drive, yet the listener receives drive 2.
        EXPECT_EQ(2, calls[0].drive);
        EXPECT_EQ(row.type, calls[0].update.update_type);
        EXPECT_EQ(row.items, calls[0].update.items_changed);
        EXPECT_EQ(row.media, calls[0].update.mediaid);
        EXPECT_EQ(row.track, calls[0].update.trackid);
    }
}

TEST_F(RecordGatewayTest, WithoutAListenerUpdatesStillFillTheMirror) {
    // With no listener, updates and replies still update the mirror and handle the
    // acknowledgement, and no call is recorded.
    rg()->set_listener(nullptr);
    update({{"CD", "2"}, {"TYPE", "AUDIO"}, {"MEDIA", ""}, {"ID", "8"}});
    // This report names disc 1234 while the drive holds 8. As shown earlier, such a mismatch is
    // only logged, so the recording state is still set.
    update(progressReport());
    rg()->record_start(1, 0, 0);
    answerLast({{"RECORD", ""}, {"CD", "2"}});
    EXPECT_EQ(8, rg()->media_id());
    EXPECT_EQ(CD_RECORDING, rg()->record_state());
    EXPECT_TRUE(rcb_.calls.empty());
}

}  // namespace
