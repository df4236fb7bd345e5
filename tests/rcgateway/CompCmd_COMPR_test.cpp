/*
 * Tests the composite behind get_encodings, which collects a server's audio encodings and marks
 * each as used for recording, playback or both. An EncodingServer stands in for the server. For
 * versions 01.03 and 01.04 it answers CONFIG reads of the RecordEncodings and PlaybackEncodings
 * settings; for 01.02 it answers STATUS COMPR AUDIO with an id list. It then answers one STATUS
 * COMPR ID query per encoding. Tests compare the exact request sequence and the single
 * ack_encodings report. They also check that details are fetched one query at a time and that
 * nothing stays registered after completion or a failed read.
 */
#include "CompCmd_COMPR.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CmdGateway.h"
#include "RecordGatewayFixture.h"

namespace {

// The details the test server gives encoding n.
Params details(int n) {
    // Values vary with n so each encoding is told apart: n=3 gives BPS 192, MODE VBR (odd n) and
    // HINT q3; even n gives CBR.
    return {{"COMPR", ""},          {"ID", std::to_string(n)},
            {"TYPE", "MP3"},        {"BPS", std::to_string(64 * n)},
            {"BITS", "16"},         {"CHANS", "2"},
            {"FREQ", "44100"},      {"MODE", n % 2 ? "VBR" : "CBR"},
            {"CHANMODE", "Stereo"}, {"HINT", "q" + std::to_string(n)}};
}

// A server's encodings: the two settings of newer servers, the id list of older ones, and the
// details of each id unless it is refused. Detail queries are answered only when autoDetails.
struct EncodingServer {
    // The value is the comma list returned in HAS. A setting missing from the map makes its CONFIG
    // read fail with ERROR 05, which is how rows refuse a setting.
    std::map<std::string, std::string> settings;  // "RecordEncodings", "PlaybackEncodings"
    std::vector<int> statusIds;                   // STATUS COMPR AUDIO
    // Detail queries for this id fail with ERROR 02; -1 refuses none of the ids used here.
    int refusedId = -1;
    bool autoDetails = true;

    // Returns false for requests it leaves unanswered, such as detail queries when autoDetails is
    // off. The test then answers those itself with answerLast.
    bool answer(FakeTransport& t, const Packet& req) const {
        if (req.GetCmd() == "CONFIG") {
            // The first parameter's value is the setting name being read, so it is the key for the
            // lookup.
            auto it = settings.find(req.GetParamValue(1));
            if (it == settings.end()) {
                t.inject(ackFailText(req.GetOutSeqChar(), "ERROR", "05 no such item", req.GetSourceId()));
            } else {
                answerOK(t, req,
                         {{"CONFIG", ""}, {"READ", it->first}, {"ITEM", "Audio"}, {"HAS", it->second}});
            }
            return true;
        }
        // Anything other than CONFIG or STATUS COMPR is left unanswered.
        if (req.GetCmd() != "STATUS" || req.GetParamTag(1) != "COMPR") return false;
        if (req.GetParamValue(1) == "AUDIO") {
            Params p{{"COMPR", ""}};
            for (int id : statusIds) p.push_back({"ID", std::to_string(id)});
            answerOK(t, req, p);
            return true;
        }
        if (!autoDetails) return false;
        // The second parameter carries the queried id; std::stoi reads it as decimal.
        const int id = std::stoi(req.GetParamValue(2));
        if (id == refusedId) {
            t.inject(ackFailText(req.GetOutSeqChar(), "ERROR", "02 no such encoding", req.GetSourceId()));
        } else {
            answerOK(t, req, details(id));
        }
        return true;
    }
};

class CompCmd_COMPRTest : public RecordGatewayTest {
  protected:
    void serve(const std::string& version, const EncodingServer& server) {
        start(version);
        // The lambda holds its own copy of server, so the responder stays valid after the row's
        // EncodingServer goes out of scope.
        transport_.setResponder([server](FakeTransport& t, const Packet& req) { server.answer(t, req); });
    }
};

TEST_F(CompCmd_COMPRTest, CollectsEncodingsWithTheirUse) {
    struct Row {
        const char* name;
        const char* version;
        EncodingServer server;
        int code;
        std::vector<int> ids, rptypes;
        Strings requests;
    };
    // Rows trace the rptype rule. In the first row, 3 is in both settings and gets 3, record-only
    // 1 and 5 get 2, and playback-only 7 gets 1. Ids from the older id list all get 3. A refused
    // recording read stops at once with no encodings. A refused playback read keeps the recording
    // ids but queries no details. A refused detail for 3 leaves 5 unqueried yet still listed.
    const Row rows[] = {
        {"settings of a newer server",
         "01.03",
         {{{"RecordEncodings", "1,3,5"}, {"PlaybackEncodings", "3,7"}}, {}, -1, true},
         0,
         {1, 3, 5, 7},
         {2, 3, 2, 1},
         {"CONFIG server <READ>RecordEncodings<ITEM>Audio", "CONFIG Z01 <READ>PlaybackEncodings<ITEM>Audio",
          "STATUS server <COMPR><ID>1", "STATUS server <COMPR><ID>3", "STATUS server <COMPR><ID>5",
          "STATUS server <COMPR><ID>7"}},
        {"id list of an older server",
         "01.02",
         {{}, {4, 2}, -1, true},
         0,
         {4, 2},
         {3, 3},
         {"STATUS server <COMPR>AUDIO", "STATUS server <COMPR><ID>4", "STATUS server <COMPR><ID>2"}},
        {"an id listed twice is queried once",
         "01.02",
         {{}, {4, 4}, -1, true},
         0,
         {4},
         {3},
         {"STATUS server <COMPR>AUDIO", "STATUS server <COMPR><ID>4"}},
        {"no encodings",
         "01.04",
         {{{"RecordEncodings", ""}, {"PlaybackEncodings", ""}}, {}, -1, true},
         0,
         {},
         {},
         {"CONFIG server <READ>RecordEncodings<ITEM>Audio", "CONFIG Z01 <READ>PlaybackEncodings<ITEM>Audio"}},
        {"recording setting refused",
         "01.04",
         {{{"PlaybackEncodings", "1"}}, {}, -1, true},
         2,
         {},
         {},
         {"CONFIG server <READ>RecordEncodings<ITEM>Audio"}},
        {"playback setting refused",
         "01.04",
         {{{"RecordEncodings", "1,2"}}, {}, -1, true},
         2,
         {1, 2},
         {2, 2},
         {"CONFIG server <READ>RecordEncodings<ITEM>Audio", "CONFIG Z01 <READ>PlaybackEncodings<ITEM>Audio"}},
        {"a detail refused ends the walk",
         "01.04",
         {{{"RecordEncodings", "1,3,5"}, {"PlaybackEncodings", ""}}, {}, 3, true},
         2,
         {1, 3, 5},
         {2, 2, 2},
         {"CONFIG server <READ>RecordEncodings<ITEM>Audio", "CONFIG Z01 <READ>PlaybackEncodings<ITEM>Audio",
          "STATUS server <COMPR><ID>1", "STATUS server <COMPR><ID>3"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        serve(row.version, row.server);
        const int id = rg()->get_encodings();
        // deliverAll runs the responder until no request is left unanswered, so the whole walk
        // finishes before the checks.
        transport_.deliverAll();
        // Every request from the first one sent is compared in order, so an extra or missing query
        // fails the row.
        EXPECT_EQ(row.requests, sentFrom(transport_, 0));
        const auto acks = rcb_.of("ack_encodings");
        ASSERT_EQ(1u, acks.size());
        EXPECT_EQ(id, acks[0].cmdId);
        EXPECT_EQ(2, acks[0].drive);
        EXPECT_EQ(row.code, acks[0].result.code);
        std::vector<int> ids, rptypes;
        for (const RecordEncoding& e : acks[0].encodings) {
            ids.push_back(e.id);
            rptypes.push_back(e.rptype);
        }
        EXPECT_EQ(row.ids, ids);
        EXPECT_EQ(row.rptypes, rptypes);
        EXPECT_EQ(0, gw_->getCmdGateway()->numRegistered());
    }
}

// The details are asked for one encoding at a time: each query goes out from the last one's reply.
TEST_F(CompCmd_COMPRTest, QueriesOneEncodingAtATime) {
    // With autoDetails off, each detail query waits for the test to answer it by hand.
    EncodingServer server{{{"RecordEncodings", "1,3"}, {"PlaybackEncodings", "8"}}, {}, -1, false};
    serve("01.04", server);
    rg()->get_encodings();
    transport_.deliverAll();
    // Recording ids come first in their listed order, then the playback ids.
    for (int n : {1, 3, 8}) {
        SCOPED_TRACE(n);
        ASSERT_EQ("STATUS server <COMPR><ID>" + std::to_string(n), lastSentText(transport_));
        ASSERT_TRUE(rcb_.calls.empty());
        const size_t before = transport_.numSent();
        // While a detail query waits, exactly the composite's current command is registered.
        EXPECT_EQ(1, gw_->getCmdGateway()->numRegistered());
        answerLast(details(n));
        // Each answered detail sends the next query; after the last one (8) nothing more is sent
        // and the report follows.
        EXPECT_EQ(n == 8 ? before : before + 1, transport_.numSent());
    }
    const auto acks = rcb_.of("ack_encodings");
    ASSERT_EQ(1u, acks.size());
    ASSERT_EQ(3u, acks[0].encodings.size());
    const RecordEncoding& e = acks[0].encodings[1];
    EXPECT_EQ(3, e.id);
    EXPECT_EQ(RecordEncoding::RECORD, e.rptype);
    EXPECT_EQ("MP3", e.type);
    // Encoding 3's rate is 64 * 3 = 192.
    EXPECT_EQ(192, e.bps);
    EXPECT_EQ(16, e.bits);
    EXPECT_EQ(2, e.chans);
    EXPECT_EQ(44100, e.freq);
    EXPECT_EQ(RecordEncoding::MODE_VBR, e.mode);
    EXPECT_EQ(RecordEncoding::CHANMODE_STEREO, e.chanmode);
    EXPECT_EQ("q3", e.hint);
    // Encoding 8 is only in the playback setting and, being even, is CBR.
    EXPECT_EQ(RecordEncoding::PLAYOUT, acks[0].encodings[2].rptype);
    EXPECT_EQ(RecordEncoding::MODE_CBR, acks[0].encodings[2].mode);
}

// A details reply of the wrong shape stops the walk without a report.
TEST_F(CompCmd_COMPRTest, UnreadableDetailsCompleteNothing) {
    EncodingServer server{{{"RecordEncodings", "1,3"}, {"PlaybackEncodings", ""}}, {}, -1, false};
    serve("01.04", server);
    rg()->get_encodings();
    transport_.deliverAll();
    // The reply lacks the leading COMPR tag, so it cannot be read as details.
    answerLast({{"ID", "1"}});
    EXPECT_TRUE(rcb_.calls.empty());
    EXPECT_EQ(0, gw_->getCmdGateway()->numRegistered());
}

}  // namespace
