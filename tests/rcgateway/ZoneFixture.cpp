/*
 * Implements RecordingPlayoutGWCB and the ZoneFixture helpers. Each playout callback becomes one
 * space-joined line in calls, with results given by GWCmdResult::toString and bools as 0 or 1;
 * delivered TrackData is also copied into tracks. start runs the startup exchange against a test
 * server with one zone Z1, then drops the responder and clears sent packets so each test sees only
 * its own requests. answerTrackRequests walks the sent packets from answered_, answers the zone's
 * track queries with fixed data built from a ZoneTrack, delivers the replies and repeats for any
 * follow-ups those replies caused.
 */
#include "ZoneFixture.h"

#include "CmdGateway.h"
#include "RcText.h"

namespace {
std::string res(const GWCmdResult& r) {
    return r.toString();
}
std::string join(std::initializer_list<std::string> parts) {
    std::string s;
    // A space goes before every part once the text is non-empty, so {"ack_play", "1", "2", r}
    // gives "ack_play 1 2 " followed by the result text; an empty first part adds no space.
    for (const std::string& p : parts) s += (s.empty() ? "" : " ") + p;
    return s;
}
// Bools arrive here as long, so true and false are written as 1 and 0.
std::string n(long v) {
    return std::to_string(v);
}
}  // namespace

void RecordingPlayoutGWCB::PGCB_ack_play(int t, int z, GWCmdResult r) {
    add(join({"ack_play", n(t), n(z), res(r)}));
}
void RecordingPlayoutGWCB::PGCB_ack_skip(int t, int z, GWCmdResult r, int p) {
    add(join({"ack_skip", n(t), n(z), res(r), n(p)}));
}
void RecordingPlayoutGWCB::PGCB_ack_stop(int t, int z, GWCmdResult r) {
    add(join({"ack_stop", n(t), n(z), res(r)}));
}
void RecordingPlayoutGWCB::PGCB_ack_pause(int t, int z, GWCmdResult r) {
    add(join({"ack_pause", n(t), n(z), res(r)}));
}
void RecordingPlayoutGWCB::PGCB_ack_repeat(int t, int z, GWCmdResult r) {
    add(join({"ack_repeat", n(t), n(z), res(r)}));
}
void RecordingPlayoutGWCB::PGCB_ack_random(int t, int z, GWCmdResult r) {
    add(join({"ack_random", n(t), n(z), res(r)}));
}
void RecordingPlayoutGWCB::PGCB_ack_level(int t, int z, GWCmdResult r, int l, int b, bool m) {
    add(join({"ack_level", n(t), n(z), res(r), n(l), n(b), n(m)}));
}
void RecordingPlayoutGWCB::PGCB_ack_updates(int t, int z, GWCmdResult r) {
    add(join({"ack_updates", n(t), n(z), res(r)}));
}
void RecordingPlayoutGWCB::PGCB_ack_select_track(int t, int z, GWCmdResult r, int a, int b, int c) {
    add(join({"ack_select_track", n(t), n(z), res(r), n(a), n(b), n(c)}));
}
void RecordingPlayoutGWCB::PGCB_ack_skip_track(int t, int z, GWCmdResult r, int a, int b, int c) {
    add(join({"ack_skip_track", n(t), n(z), res(r), n(a), n(b), n(c)}));
}
void RecordingPlayoutGWCB::PGCB_ack_select_media(int t, int z, GWCmdResult r, int a, int b) {
    add(join({"ack_select_media", n(t), n(z), res(r), n(a), n(b)}));
}
void RecordingPlayoutGWCB::PGCB_ack_skip_media(int t, int z, GWCmdResult r, int a, int b) {
    add(join({"ack_skip_media", n(t), n(z), res(r), n(a), n(b)}));
}
void RecordingPlayoutGWCB::PGCB_ack_skip_container(int t, int z, GWCmdResult r, int a, int b) {
    add(join({"ack_skip_container", n(t), n(z), res(r), n(a), n(b)}));
}
void RecordingPlayoutGWCB::PGCB_ack_select_source(int t, int z, GWCmdResult& r, int type, std::string& info,
                                                  uint32_t m, uint32_t tr, uint32_t o) {
    // info is written as it is, so spaces inside it give the line more words than there are
    // arguments.
    add(join({"ack_select_source", n(t), n(z), res(r), n(type), info, n(m), n(tr), n(o)}));
}
void RecordingPlayoutGWCB::PGCB_ack_select_id(int t, int z, GWCmdResult r, int id, int num, int total,
                                              int len, std::string type) {
    add(join({"ack_select_id", n(t), n(z), res(r), n(id), n(num), n(total), n(len), type}));
}
void RecordingPlayoutGWCB::PGCB_ack_underrun(int t, int z, GWCmdResult r, int a, int b, int c, int d, int e,
                                             int f) {
    add(join({"ack_underrun", n(t), n(z), res(r), n(a), n(b), n(c), n(d), n(e), n(f)}));
}
void RecordingPlayoutGWCB::PGCB_play_state(int z, int s) {
    add(join({"state", n(z), n(s)}));
}
void RecordingPlayoutGWCB::PGCB_play_flags(int z, bool a, bool b) {
    add(join({"flags", n(z), n(a), n(b)}));
}
void RecordingPlayoutGWCB::PGCB_play_level(int z, int l, int b, bool m) {
    add(join({"level", n(z), n(l), n(b), n(m)}));
}
void RecordingPlayoutGWCB::PGCB_play_fixed(int z, bool f) {
    add(join({"fixed", n(z), n(f)}));
}
void RecordingPlayoutGWCB::PGCB_source(int z, int type, std::string& info) {
    add(join({"source", n(z), n(type), info}));
}
void RecordingPlayoutGWCB::PGCB_track_data(int z, TrackData& d) {
    // The line keeps only TID; the full TrackData goes to tracks in the same order.
    add(join({"track_data", n(z), n(d.TID)}));
    tracks.push_back(d);
}
void RecordingPlayoutGWCB::PGCB_position(int z, int ms) {
    add(join({"position", n(z), n(ms)}));
}
void RecordingPlayoutGWCB::PGCB_underrun(int z, int a, int b, int c, int d, int e, int f) {
    add(join({"underrun", n(z), n(a), n(b), n(c), n(d), n(e), n(f)}));
}
void RecordingPlayoutGWCB::PGCB_ack_status_play_flag(int t, int z, GWCmdResult r, bool a, bool b) {
    add(join({"ack_status_play_flag", n(t), n(z), res(r), n(a), n(b)}));
}
void RecordingPlayoutGWCB::PGCB_ack_status_play_level(int t, int z, GWCmdResult r, int l, int b, bool m,
                                                      bool f) {
    add(join({"ack_status_play_level", n(t), n(z), res(r), n(l), n(b), n(m), n(f)}));
}
void RecordingPlayoutGWCB::PGCB_ack_status_source(int t, int z, GWCmdResult r, int type, std::string& info) {
    add(join({"ack_status_source", n(t), n(z), res(r), n(type), info}));
}
void RecordingPlayoutGWCB::PGCB_ack_status_mode(int t, int z, GWCmdResult r, int s) {
    add(join({"ack_status_mode", n(t), n(z), res(r), n(s)}));
}
void RecordingPlayoutGWCB::PGCB_ack_update_track(int t, int z, GWCmdResult r, TrackData& d) {
    add(join({"ack_update_track", n(t), n(z), res(r), n(d.TID)}));
    tracks.push_back(d);
}
void RecordingPlayoutGWCB::PGCB_ack_status_pos(int t, int z, GWCmdResult r, RcHMS& p) {
    // The position is written as total seconds plus the microseconds part, both taken from RcHMS.
    add(join({"ack_status_pos", n(t), n(z), res(r), n(p.totalSeconds()), n(p.microseconds())}));
}

std::vector<std::string> RecordingPlayoutGWCB::of(const std::string& op) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.compare(0, op.size() + 1, op + " ") == 0) out.push_back(c);
    return out;
}

void ZoneFixture::start(const std::string& version) {
    TestServer server;
    server.zones = {"Z1"};
    server.version = version;
    gw_.reset(new Gateway(kTestGatewayName, &gcb_));
    // An ASSERT inside a helper returns only from start, so a failed startup leaves the test body
    // running.
    ASSERT_TRUE(runStartup(*gw_, transport_, gcb_, server, true, false, true));
    // With no responder, later requests stay unanswered until a test answers them; clearSent makes
    // numSent count from 0 again.
    transport_.setResponder(nullptr);
    transport_.clearSent();
    ASSERT_NE(zone(), nullptr);
    zone()->setListener(&cb_);
    // Resetting answered_ makes answerTrackRequests begin at the first request after this start,
    // which matters when a test calls start again.
    answered_ = 0;
}

void ZoneFixture::update(const std::vector<TestParam>& params) {
    deliverUpdate(transport_, params, "Z1");
}

int ZoneFixture::answerTrackRequests(const ZoneTrack& t) {
    int n = 0;
    // answered_ moves past every request, whether answered or skipped, so no request is looked at
    // twice across calls.
    for (; answered_ < transport_.numSent(); ++answered_) {
        std::unique_ptr<Packet> req = transport_.sentPacket(answered_);
        // Requests that are missing or sent to any destination other than Z1 are skipped.
        if (!req || req->GetDestId() != "Z1") continue;
        const std::string cmd = req->GetCmd(), tag1 = req->GetParamTag(1);
        std::vector<TestParam> reply;
        if (cmd == "SEARCH" && tag1 == "TRACK") {
            reply = {{"ID", std::to_string(t.id)},
                     {"TYPE", "MP3"},
                     {"LEN", "0:03:00"},
                     {"NAME", t.name},
                     {"ARTIST", "Abba"},
                     {"MEDIA", ""},
                     {"ID", std::to_string(t.album)}};
            // A FULL third parameter adds album length, number, total, name, artist and genre to
            // the track reply.
            if (req->GetParamTag(3) == "FULL") {
                for (TestParam p : std::vector<TestParam>{{"LEN", "0:40:00"},
                                                          {"NUM", "2"},
                                                          {"TOTAL", "12"},
                                                          {"NAME", "Gold"},
                                                          {"ARTIST", "Abba"},
                                                          {"GENRE", "Pop"}})
                    reply.push_back(p);
            }
        } else if (cmd == "SEARCH" && tag1 == "MEDIA") {
            reply = {{"MEDIA", ""},
                     {"ID", std::to_string(t.album)},
                     {"NAME", "Gold"},
                     {"ARTIST", "Abba"},
                     {"GENRE", "Pop"}};
        } else if (cmd == "STATUS" && tag1 == "TRACK") {
            reply = {{"ID", std::to_string(t.id)}, {"NUM", "2"}, {"ORIG", "5"}, {"NAME", t.name}};
        } else if (cmd == "STATUS" && tag1 == "PLAY" && req->NumParams() == 1) {
            reply = {{"PLAY", ""},    {"TYPE", "MEDIA"},         {"ID", std::to_string(t.containerId)},
                     {"TOTAL", "12"}, {"NAME", t.containerName}, {"ARTIST", "Abba"}};
        } else {
            continue;
        }
        answerOK(transport_, *req, reply);
        ++n;
    }
    // Delivering the replies lets the gateway handle them, and handling them can send new requests
    // such as SEARCH MEDIA.
    transport_.deliverAll();
    // Follow-ups (SEARCH MEDIA) sent while delivering are answered too.
    return answered_ < transport_.numSent() ? n + answerTrackRequests(t) : n;
}
