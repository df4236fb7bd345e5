// BrowseTestServer: a music library that answers the browse requests of the remote-control
// client over a FakeTransport the way a server does: SEARCH CACHE OPEN, FIND and LIST for
// albums and playlists, and SEARCH MEDIA/PLAYLIST TRACK, each list in pages of pageSize entries.
// Anything else goes to answerAsServer (the start-up exchange). Faults: a page can be made
// unreadable (its second entry loses its ID tag). Also here: a BrowseGWCB that records every call.
// Used on the test's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "BrowseGWCB.h"
#include "FakeTransport.h"

struct TestTrack {
    uint32_t id;
    std::string name;
    bool media;
};

struct TestAlbum {
    uint32_t id;
    std::string name;
    std::string artist;
    std::string genre;
    std::vector<TestTrack> tracks;
};

struct BrowseTestServer {
    TestServer base;                     // start-up answers
    std::vector<TestAlbum> albums;       // the album list, in list order
    std::vector<TestAlbum> playlists;    // playlists: name, id and tracks
    uint32_t pageSize = 10;              // entries per reply page
    std::set<uint32_t> unreadablePages;  // 1-based first positions of pages sent damaged

    // nAlbums albums of nTracks tracks; album a (from 1) has id 100 * a, its track t id 100 * a + t.
    static BrowseTestServer generated(int nAlbums, int nTracks);

    // Answers req; false when it is not a request this server knows.
    bool answer(FakeTransport& transport, const Packet& req) const;
    // A responder answering as this server (copied: later changes do not reach it).
    FakeTransport::Responder responder() const;
};

// Request readers shared by the test servers: the value of req's first parameter tagged tag (fallback
// when there is none), whether it has one, and a decimal read as atoi reads it.
std::string valueOf(const Packet& req, const std::string& tag, const std::string& fallback = "");
bool has(const Packet& req, const std::string& tag);
uint32_t number(const std::string& s);

// The positions [from, from + n) that a listing request asks of a list of size total, answered in
// pages of at most pageSize; eof when the page ends the list.
struct Page {
    uint32_t from, n;
    bool eof;
};
Page pageOf(const Packet& req, uint32_t total, uint32_t pageSize);

// Queues an OK acknowledgement of req carrying params (after the kind word).
void answerOK(FakeTransport& transport, const Packet& req, const std::vector<TestParam>& params);
// The command word, destination and parameters of p as "CMD dest <TAG>value<TAG>value".
std::string describe(const Packet& p);

// Session helpers on the packets a transport captured.
// Answers the last request sent with an OK carrying params and delivers everything queued; fails the
// test when nothing was sent.
void answerLast(FakeTransport& transport, const std::vector<TestParam>& params);
// Answers the last request sent with an ERROR or WARNING acknowledgement and delivers everything
// queued; fails the test when nothing was sent.
void failLast(FakeTransport& transport, const std::string& kind, const std::string& message);
// Queues an UPDATE packet from source and delivers everything queued.
void deliverUpdate(FakeTransport& transport, const std::vector<TestParam>& params,
                   const std::string& source = "server");
// The i-th sent request described; "<undecodable>" (failing the test) when it does not decode and
// "<nothing sent>" (failing too) when i is out of range.
std::string sentDescribed(const FakeTransport& transport, size_t i);
// The requests sent from index first on, described; an undecodable one fails the test.
std::vector<std::string> sentFrom(const FakeTransport& transport, size_t first);
// The last request sent, described; "<nothing sent>" when there is none.
std::string lastSentText(const FakeTransport& transport);

// A BrowseGWCB that records every call as one row.
class RecordingBrowseGWCB : public BrowseGWCB {
  public:
    struct Call {
        std::string op;
        int cmdId = -1;
        GWCmdResult result;
        uint32_t a = 0, b = 0;  // total/free/count/..., max
        bool flag = false;      // eof, full, lookup
        std::string text;       // preset name, type
        std::vector<BrowseItem> entries;
        BrowseItem item, album;
        RcHMS length;
        int compr = 0;
        TrackDBUpdate update;
    };

    void BGCB_ack_trackdb_updates(int id, GWCmdResult r) override { add("trackdb_updates", id, r); }
    void BGCB_ack_cache_updates(int id, GWCmdResult r) override { add("cache_updates", id, r); }
    void BGCB_ack_delete(int id, GWCmdResult r) override { add("delete", id, r); }
    void BGCB_ack_alter(int id, GWCmdResult r) override { add("alter", id, r); }
    void BGCB_ack_delete_playlist(int id, GWCmdResult r) override { add("delete_playlist", id, r); }
    void BGCB_ack_alter_playlist(int id, GWCmdResult r) override { add("alter_playlist", id, r); }
    void BGCB_ack_preset_set(int id, GWCmdResult r, uint32_t total, const std::string& name) override;
    void BGCB_ack_preset_clear(int id, GWCmdResult r) override { add("preset_clear", id, r); }
    void BGCB_ack_alter_preset(int id, GWCmdResult r) override { add("alter_preset", id, r); }
    void BGCB_ack_reset_trackdb(int id, GWCmdResult r) override { add("reset_trackdb", id, r); }
    void BGCB_ack_status_free(int id, GWCmdResult r, uint32_t free, uint32_t max) override;
    void BGCB_ack_status_free_id(int id, GWCmdResult r, RcHMS length, bool full) override;
    void BGCB_ack_list_media(int id, GWCmdResult r, uint32_t n, std::vector<BrowseItem>& e) override;
    void BGCB_ack_list_playlist(int id, GWCmdResult r, uint32_t n, std::vector<BrowseItem>& e) override;
    void BGCB_ack_list_preset(int id, GWCmdResult r, uint32_t n, std::vector<BrowseItem>& e) override;
    void BGCB_ack_list_artist(int id, GWCmdResult r, uint32_t n, std::vector<BrowseItem>& e) override;
    void BGCB_ack_list_genre(int id, GWCmdResult r, uint32_t n, std::vector<BrowseItem>& e) override;
    void BGCB_ack_media_tracks(int id, GWCmdResult r, bool eof, std::vector<BrowseItem>* e) override;
    void BGCB_ack_media(int id, GWCmdResult r, const BrowseItem& album, const std::string& type,
                        uint32_t total, const std::string& source, const RcHMS& length, bool lookup,
                        bool can) override;
    void BGCB_ack_track(int id, GWCmdResult r, const BrowseItem& track, const std::string& artist,
                        const std::string& type, const RcHMS& length, int compr, bool full,
                        const BrowseItem& album, const RcHMS& albumLength, uint32_t total) override;
    void BGCB_trackdb_update(const TrackDBUpdate& u) override;
    void BGCB_playlistdb_update() override { add("playlistdb_update", -1, GWCmdResult()); }

    // The calls of one operation, in order.
    std::vector<Call> of(const std::string& op) const;

    std::vector<Call> calls;

  private:
    Call& add(const std::string& op, int id, const GWCmdResult& r);
    void list(const char* op, int id, const GWCmdResult& r, uint32_t n, const std::vector<BrowseItem>& e);
};
