/*
 * Fakes the server side of browsing for gateway tests and records what the gateway reports back.
 * BrowseTestServer::answer reads each decoded request through valueOf, has and number, sizes lists
 * with pageOf, and queues its reply on the FakeTransport through answerOK or an ERROR
 * acknowledgement. answer itself delivers nothing; answerLast, failLast and deliverUpdate call
 * deliverAll after queueing. The describe-based helpers turn captured requests into strings that
 * tests compare. RecordingBrowseGWCB appends one Call row per callback, which tests read in order
 * or filter by op.
 */
#include "BrowseTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Packet.h"

// Parameters are numbered from 1, so the loop runs to NumParams inclusive. When a tag repeats, the
// first occurrence wins.
std::string valueOf(const Packet& req, const std::string& tag, const std::string& fallback) {
    for (int i = 1; i <= req.NumParams(); ++i)
        if (req.GetParamTag(i) == tag) return req.GetParamValue(i);
    return fallback;
}

bool has(const Packet& req, const std::string& tag) {
    for (int i = 1; i <= req.NumParams(); ++i)
        if (req.GetParamTag(i) == tag) return true;
    return false;
}

uint32_t number(const std::string& s) {
    // atoi stops at the first non-digit, so text that does not start with a number, including an
    // empty value, reads as 0.
    return static_cast<uint32_t>(std::atoi(s.c_str()));
}

// Example: total 25, pageSize 10, FROM 21 and no FOR gives wanted 25, left 5 and n 5; eof is set
// because 21 + 5 > 25. FROM 11 FOR 20 gives left 15 and n 10; eof stays false because 21 is not
// above 25.
Page pageOf(const Packet& req, uint32_t total, uint32_t pageSize) {
    Page p;
    p.from = number(valueOf(req, "FROM", "1"));
    // Without FOR, the request asks for everything, and only pageSize and the remaining entries
    // limit the page.
    uint32_t wanted = has(req, "FOR") ? number(valueOf(req, "FOR")) : total;
    // A FROM past the end leaves nothing and avoids unsigned wrap-around. The page is then empty,
    // and eof is set.
    uint32_t left = p.from <= total ? total - p.from + 1 : 0;
    p.n = std::min({wanted, pageSize, left});
    p.eof = p.from + p.n > total;
    return p;
}

namespace {

typedef std::vector<TestParam> Params;

void reply(FakeTransport& t, const Packet& req, const Params& params) {
    answerOK(t, req, params);
}

// Damages entry 2 of a page: its ID tag is lost.
void damage(Params& entries, size_t firstOfSecond) {
    // The scan starts at the first parameter of the second entry and renames the first ID it
    // meets. In both listing layouts, that ID belongs to the second entry.
    for (size_t i = firstOfSecond; i < entries.size(); ++i)
        if (entries[i].tag == "ID") {
            entries[i].tag = "IX";
            return;
        }
}

}  // namespace

void answerOK(FakeTransport& transport, const Packet& req, const std::vector<TestParam>& params) {
    // The acknowledgement reuses the request's sequence character and goes back to the request's
    // source, so the gateway can match it to the pending command. It is only queued here.
    transport.inject(ackText(req.GetOutSeqChar(), "OK", params, req.GetSourceId()));
}

std::string describe(const Packet& p) {
    // Example: SEARCH to "srv" with CACHE empty and OPEN "MEDIA" reads "SEARCH srv
    // <CACHE><OPEN>MEDIA". The space after the destination stays even without parameters.
    std::string s = p.GetCmd() + " " + p.GetDestId() + " ";
    for (int i = 1; i <= p.NumParams(); ++i) s += "<" + p.GetParamTag(i) + ">" + p.GetParamValue(i);
    return s;
}

void answerLast(FakeTransport& transport, const std::vector<TestParam>& params) {
    std::unique_ptr<Packet> p = transport.lastSent();
    // ASSERT_TRUE returns from this helper only. The calling test keeps running unless it checks
    // for fatal failures itself.
    ASSERT_TRUE(p) << "nothing sent to answer";
    answerOK(transport, *p, params);
    transport.deliverAll();
}

void failLast(FakeTransport& transport, const std::string& kind, const std::string& message) {
    std::unique_ptr<Packet> p = transport.lastSent();
    ASSERT_TRUE(p) << "nothing sent to answer";
    // Unlike answerOK, this acknowledgement is built without the request's source id.
    transport.inject(ackFailText(p->GetOutSeqChar(), kind, message));
    transport.deliverAll();
}

void deliverUpdate(FakeTransport& transport, const std::vector<TestParam>& params,
                   const std::string& source) {
    transport.inject(packetText("UPDATE", params, source));
    transport.deliverAll();
}

std::string sentDescribed(const FakeTransport& transport, size_t i) {
    if (i >= transport.numSent()) {
        // ADD_FAILURE does not stop the test. The placeholder string is returned so that a
        // following comparison still prints something readable.
        ADD_FAILURE() << "request " << i << " was never sent (" << transport.numSent() << " sent)";
        return "<nothing sent>";
    }
    std::unique_ptr<Packet> p = transport.sentPacket(i);
    if (!p) {
        ADD_FAILURE() << "request " << i << " does not decode: " << transport.sentText(i);
        return "<undecodable>";
    }
    return describe(*p);
}

std::vector<std::string> sentFrom(const FakeTransport& transport, size_t first) {
    std::vector<std::string> out;
    // Returns an empty vector when first is at or past the number of sent requests.
    for (size_t i = first; i < transport.numSent(); ++i) out.push_back(sentDescribed(transport, i));
    return out;
}

std::string lastSentText(const FakeTransport& transport) {
    std::unique_ptr<Packet> p = transport.lastSent();
    // Unlike sentDescribed, an empty capture here does not fail the test.
    return p ? describe(*p) : std::string("<nothing sent>");
}

BrowseTestServer BrowseTestServer::generated(int nAlbums, int nTracks) {
    BrowseTestServer s;
    // Example: generated(2, 3) gives album 1 with id 100 and tracks 101 to 103, and album 2 with
    // id 200 and tracks 201 to 203. Album 3 would get "Artist 0" because of a % 3.
    for (int a = 1; a <= nAlbums; ++a) {
        TestAlbum album{static_cast<uint32_t>(100 * a),
                        "Album " + std::to_string(a),
                        "Artist " + std::to_string(a % 3),
                        "Genre",
                        {}};
        for (int t = 1; t <= nTracks; ++t)
            album.tracks.push_back(
                {static_cast<uint32_t>(100 * a + t), "Track " + std::to_string(t), t != 2});
        s.albums.push_back(album);
    }
    return s;
}

bool BrowseTestServer::answer(FakeTransport& t, const Packet& req) const {
    // Requests that are not SEARCH are part of the start-up exchange and are answered by base.
    if (req.GetCmd() != "SEARCH") return answerAsServer(t, req, base);
    const std::string tag1 = req.GetParamTag(1), tag2 = req.GetParamTag(2);
    if (tag1 == "CACHE" && tag2 == "OPEN") {
        const std::string list = req.GetParamValue(2);
        // A list name other than MEDIA or PLAYLIST still gets an OK reply, with COUNT 0.
        const size_t n = list == "MEDIA" ? albums.size() : list == "PLAYLIST" ? playlists.size() : 0;
        reply(t, req,
              {{"SEARCH", ""},
               {"CACHE", ""},
               {"OPEN", list},
               {"MARKER", "M" + list},
               {"COUNT", std::to_string(n)}});
        return true;
    }
    const std::string marker = valueOf(req, "MARKER");
    // The marker handed out by OPEN selects the list. Only "MPLAYLIST" selects playlists; any
    // other marker, or none, selects albums.
    const std::vector<TestAlbum>& items = marker == "MPLAYLIST" ? playlists : albums;
    if (tag1 == "CACHE" && tag2 == "FIND") {
        Params params{{"SEARCH", ""}, {"CACHE", ""}, {"FIND", ""}, {"MARKER", marker}};
        const std::string name = valueOf(req, "NAME"), start = valueOf(req, "START");
        uint32_t first = 0, count = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            // With NAME, the match must be exact. Otherwise START is a prefix, and an absent START
            // is empty, so it matches every entry.
            bool match =
                has(req, "NAME") ? items[i].name == name : items[i].name.compare(0, start.size(), start) == 0;
            if (!match) continue;
            // FROM is the 1-based position of the first match and FOR counts every match, even
            // ones that are not adjacent. Example: with albums "Album 1" to "Album 12" and START
            // "Album 1", positions 1, 10, 11 and 12 match, giving FROM 1 FOR 4.
            if (count++ == 0) first = static_cast<uint32_t>(i + 1);
        }
        if (count == 0)
            params.push_back({"NONE", ""});
        else
            params.insert(params.end(), {{"FROM", std::to_string(first)}, {"FOR", std::to_string(count)}});
        reply(t, req, params);
        return true;
    }
    if (tag1 == "CACHE" && tag2 == "LIST") {
        const Page pg = pageOf(req, static_cast<uint32_t>(items.size()), pageSize);
        Params params{{"SEARCH", ""},
                      {"CACHE", ""},
                      {"LIST", ""},
                      {"MARKER", marker},
                      {"FROM", std::to_string(pg.from)},
                      {"FOR", std::to_string(pg.n)}};
        size_t second = 0;
        for (uint32_t k = 0; k < pg.n; ++k) {
            const TestAlbum& a = items[pg.from - 1 + k];
            // Records where the second entry's parameters begin. damage needs this to find that
            // entry's ID.
            if (k == 1) second = params.size();
            params.insert(
                params.end(),
                {{"AT", std::to_string(pg.from + k)}, {"NAME", a.name}, {"ID", std::to_string(a.id)}});
            // The address comparison tells albums from playlists. Only albums carry ARTIST and
            // GENRE.
            if (&items == &albums) params.insert(params.end(), {{"ARTIST", a.artist}, {"GENRE", a.genre}});
        }
        // A page with a single entry has no second entry, so it is never damaged.
        if (unreadablePages.count(pg.from) && pg.n > 1) damage(params, second);
        if (pg.eof) params.push_back({"EOF", ""});
        reply(t, req, params);
        return true;
    }
    // The list id is read from the second parameter's value. TRACK may appear anywhere in the
    // request.
    if ((tag1 == "MEDIA" || tag1 == "PLAYLIST") && tag2 == "ID" && has(req, "TRACK")) {
        const std::vector<TestAlbum>& lists = tag1 == "MEDIA" ? albums : playlists;
        const uint32_t id = number(req.GetParamValue(2));
        auto it = std::find_if(lists.begin(), lists.end(), [id](const TestAlbum& a) { return a.id == id; });
        if (it == lists.end()) {
            // An unknown id gets an ERROR acknowledgement instead of an empty page.
            t.inject(ackFailText(req.GetOutSeqChar(), "ERROR", "07 no such list", req.GetSourceId()));
            return true;
        }
        const bool none = has(req, "NONE");
        const Page pg = pageOf(req, static_cast<uint32_t>(it->tracks.size()), pageSize);
        Params params{{"SEARCH", ""},
                      {tag1, ""},
                      {"ID", std::to_string(id)},
                      {"TRACK", ""},
                      {"FROM", std::to_string(pg.from)},
                      {"FOR", std::to_string(pg.n)}};
        // A NONE in the request is echoed after the header. Each track that is not media is then
        // followed by its own NONE.
        if (none) params.push_back({"NONE", ""});
        size_t second = 0;
        for (uint32_t k = 0; k < pg.n; ++k) {
            const TestTrack& tr = it->tracks[pg.from - 1 + k];
            if (k == 1) second = params.size();
            params.insert(
                params.end(),
                {{"AT", std::to_string(pg.from + k)}, {"ID", std::to_string(tr.id)}, {"NAME", tr.name}});
            if (none && !tr.media) params.push_back({"NONE", ""});
        }
        if (unreadablePages.count(pg.from) && pg.n > 1) damage(params, second);
        if (pg.eof) params.push_back({"EOF", ""});
        reply(t, req, params);
        return true;
    }
    // The caller learns that the request was not understood. The responder ignores this result, so
    // such requests go unanswered.
    return false;
}

FakeTransport::Responder BrowseTestServer::responder() const {
    // The copy is taken now, so the server must be fully set up before responder is called.
    BrowseTestServer copy = *this;
    return [copy](FakeTransport& t, const Packet& req) { copy.answer(t, req); };
}

// ---- RecordingBrowseGWCB

RecordingBrowseGWCB::Call& RecordingBrowseGWCB::add(const std::string& op, int id, const GWCmdResult& r) {
    Call c;
    c.op = op;
    c.cmdId = id;
    c.result = r;
    calls.push_back(c);
    // The reference points into calls and stays valid only until the next push_back. Each caller
    // fills the row in right away.
    return calls.back();
}

void RecordingBrowseGWCB::list(const char* op, int id, const GWCmdResult& r, uint32_t n,
                               const std::vector<BrowseItem>& e) {
    Call& c = add(op, id, r);
    c.a = n;
    // The entries are copied, so later changes to the caller's vector are not seen.
    c.entries = e;
}

void RecordingBrowseGWCB::BGCB_ack_preset_set(int id, GWCmdResult r, uint32_t total,
                                              const std::string& name) {
    Call& c = add("preset_set", id, r);
    c.a = total;
    c.text = name;
}

void RecordingBrowseGWCB::BGCB_ack_status_free(int id, GWCmdResult r, uint32_t free, uint32_t max) {
    Call& c = add("status_free", id, r);
    c.a = free;
    c.b = max;
}

void RecordingBrowseGWCB::BGCB_ack_status_free_id(int id, GWCmdResult r, RcHMS length, bool full) {
    Call& c = add("status_free_id", id, r);
    c.length = length;
    c.flag = full;
}

void RecordingBrowseGWCB::BGCB_ack_list_media(int id, GWCmdResult r, uint32_t n, std::vector<BrowseItem>& e) {
    list("list_media", id, r, n, e);
}
void RecordingBrowseGWCB::BGCB_ack_list_playlist(int id, GWCmdResult r, uint32_t n,
                                                 std::vector<BrowseItem>& e) {
    list("list_playlist", id, r, n, e);
}
void RecordingBrowseGWCB::BGCB_ack_list_preset(int id, GWCmdResult r, uint32_t n,
                                               std::vector<BrowseItem>& e) {
    list("list_preset", id, r, n, e);
}
void RecordingBrowseGWCB::BGCB_ack_list_artist(int id, GWCmdResult r, uint32_t n,
                                               std::vector<BrowseItem>& e) {
    list("list_artist", id, r, n, e);
}
void RecordingBrowseGWCB::BGCB_ack_list_genre(int id, GWCmdResult r, uint32_t n, std::vector<BrowseItem>& e) {
    list("list_genre", id, r, n, e);
}

void RecordingBrowseGWCB::BGCB_ack_media_tracks(int id, GWCmdResult r, bool eof, std::vector<BrowseItem>* e) {
    Call& c = add("media_tracks", id, r);
    c.flag = eof;
    // A null list leaves entries empty while still recording the call and its eof flag.
    if (e) c.entries = *e;
}

void RecordingBrowseGWCB::BGCB_ack_media(int id, GWCmdResult r, const BrowseItem& album,
                                         const std::string& type, uint32_t total, const std::string& source,
                                         const RcHMS& length, bool lookup, bool can) {
    Call& c = add("media", id, r);
    c.album = album;
    // type and source share one text field, joined by "/".
    c.text = type + "/" + source;
    c.a = total;
    c.length = length;
    c.flag = lookup;
    // can is stored in b as 1 or 0.
    c.b = can ? 1 : 0;
}

void RecordingBrowseGWCB::BGCB_ack_track(int id, GWCmdResult r, const BrowseItem& track,
                                         const std::string& artist, const std::string& type,
                                         const RcHMS& length, int compr, bool full, const BrowseItem& album,
                                         const RcHMS& albumLength, uint32_t total) {
    Call& c = add("track", id, r);
    c.item = track;
    c.text = artist + "/" + type;
    c.length = length;
    c.compr = compr;
    c.flag = full;
    c.album = album;
    // Only the album length's total seconds are kept, in b.
    c.b = albumLength.totalSeconds();
    c.a = total;
}

void RecordingBrowseGWCB::BGCB_trackdb_update(const TrackDBUpdate& u) {
    // Updates are not acknowledgements of a command, so the row gets id -1 and a default result.
    Call& c = add("trackdb_update", -1, GWCmdResult());
    c.update = u;
}

// Returns copies of the matching rows, in the order they were recorded.
std::vector<RecordingBrowseGWCB::Call> RecordingBrowseGWCB::of(const std::string& op) const {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.op == op) out.push_back(c);
    return out;
}
