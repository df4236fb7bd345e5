// CacheTestServer: a music library answering the browse caches' requests over a FakeTransport the way
// a server does: SEARCH CACHE OPEN, FIND (by id, by name, by start text with NEXT or PREV) and LIST
// (in pages) for every list kind, the tracks of albums and playlists, album details, playlist
// commits of track ids, deletes, preset clears, match-play counts and commits, and a zone's SELECT
// and PLAY FLAG. Its state is shared with the responders it makes, so a test may change the library,
// expire the markers handed out or arm one-shot failures while a session runs.
// InlineReplyTransport delivers the replies a send caused on another thread before send returns,
// as a fast server and receive thread can; CacheRecorder records a cache listener's calls as text.
// Test thread, plus the delivering threads the transport starts (the state has its own lock).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BrowseGWCB.h"
#include "BrowseTestServer.h"
#include "FakeTransport.h"

// One entry of a server list: an album, artist, genre, playlist or preset.
struct CacheRow {
    std::string name;
    uint32_t id = 0;
    std::string artist;
    std::string genre;
};

class CacheTestServer {
  public:
    CacheTestServer();

    TestServer& base();  // the start-up answers
    // The list of a kind ("MEDIA", "ARTIST", "GENRE", "PLAYLIST", "PRESET", "ARTISTMEDIA",
    // "GENREMEDIA"), in server order. The album-of-artist lists are ordered by artist.
    void setList(const std::string& kind, const std::vector<CacheRow>& rows);
    // The tracks of an album or playlist.
    void setTracks(uint32_t id, const std::vector<TestTrack>& tracks);
    std::vector<TestTrack> tracks(uint32_t id) const;
    std::vector<CacheRow> list(const std::string& kind) const;
    void setPageSize(uint32_t n);
    // Every marker handed out so far is outdated from now on (ERROR 0x16).
    void expireMarkers();
    // The next request whose words begin with prefix ("SEARCH CACHE LIST", "SELECT", ...) is
    // answered with an ERROR carrying message ("05 busy").
    void failNext(const std::string& prefix, const std::string& message);
    // The next request of prefix is not answered at all.
    void dropNext(const std::string& prefix);

    // Answers req; false when it is not a request this server knows.
    bool answer(FakeTransport& transport, const Packet& req) const;
    FakeTransport::Responder responder() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// A FakeTransport that, while inline replies are on, delivers everything queued by the time a
// packet is sent on a helper thread that it joins before send returns. Follow-up packets that the
// replies cause are answered the same way, each on a thread of its own.
class InlineReplyTransport : public FakeTransport {
  public:
    bool send(const std::string& packetText) override;
    void setInlineReplies(bool on) { inline_ = on; }

  private:
    bool inline_ = false;
};

// Records the cache listener calls as lines: "iter <tid> <op> <outcome> <result>", "list <cache>",
// "current <cache>", "updated <cache>", "range <tid> <n entries> <result>". Ops and outcomes by
// name (FWD, OK, Error, ...). An optional hook runs after each call is recorded (on the calling
// thread). Thread-safe.
class CacheRecorder : public BrowseGWCB {
  public:
    void BGCB_ack_iter(int tid, int op, int outcome, const GWCmdResult& r) override;
    void BGCB_ack_list_range(uint32_t tid, std::vector<BrowseItem>* entries, const GWCmdResult& r) override;
    void BGCB_list_changed(uint32_t cacheId) override;
    void BGCB_current_changed(uint32_t cacheId) override;
    void BGCB_cache_updated(uint32_t cacheId) override;

    std::vector<std::string> lines() const;
    // The lines since the last take, which are forgotten.
    std::vector<std::string> take();
    std::vector<BrowseItem> rangeEntries() const;
    size_t count() const;

    std::function<void(const std::string& line)> hook;

  private:
    void add(const std::string& line);

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    size_t taken_ = 0;
    std::vector<BrowseItem> range_;
};

// "FWD", "JUMPCHAR", ... and "OK", "NotFound", "Error", "ListFull".
std::string opName(int op);
std::string outcomeName(int outcome);
