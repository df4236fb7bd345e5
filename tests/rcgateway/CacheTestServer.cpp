/*
 * A fake music server for gateway tests that answers browse-cache requests arriving on a
 * FakeTransport. All library data, open markers, armed faults and match-play tags live in one
 * State behind a shared_ptr, so the owning object and every responder() closure see the same data;
 * each public call and each answer runs under State's mutex. State::answer first consumes an armed
 * fault, then gives canned answers to packets for other destinations, routes SEARCH through search
 * and cache, and hands the rest to answerAsServer with the base server. InlineReplyTransport and
 * CacheRecorder are small helpers for tests of the same caches.
 */
#include "CacheTestServer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <thread>

#include "Packet.h"
#include "RcEnums.h"
#include "RcText.h"

namespace {

typedef std::vector<TestParam> Params;

// Each byte is cast to unsigned char before tolower, because passing a negative char is undefined;
// find uses this for its case-insensitive START matching.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "CMD TAG1 TAG2 ..." of a request.
std::string words(const Packet& req) {
    std::string w = req.GetCmd();
    // Parameters are 1-based and run up to NumParams inclusive. Only tags are joined, never
    // values, so a fault prefix such as "SEARCH CACHE LIST" matches whatever values the request
    // carries.
    for (int i = 1; i <= req.NumParams(); ++i) w += " " + req.GetParamTag(i);
    return w;
}

void ok(FakeTransport& t, const Packet& req, const Params& params) {
    answerOK(t, req, params);
}

// The ERROR reply reuses the request's sequence character, so the gateway pairs it with the
// pending command. It is addressed back to the request's source.
void fail(FakeTransport& t, const Packet& req, const std::string& message) {
    t.inject(ackFailText(req.GetOutSeqChar(), "ERROR", message, req.GetSourceId()));
}

}  // namespace

struct CacheTestServer::State {
    // Records the list kind a marker was opened on and the generation current at that time; a
    // later generation makes the marker stale.
    struct Marker {
        std::string kind;
        int generation;
    };
    // Mutable so that const members such as tracks() and list() can lock it.
    mutable std::mutex mutex;
    TestServer base;
    // Lists are keyed by kind. Lookups use operator[], so asking for a kind that was never set
    // creates it as an empty list.
    std::map<std::string, std::vector<CacheRow>> lists;
    std::map<uint32_t, std::vector<TestTrack>> tracks;
    uint32_t pageSize = 10;
    // Bumped by expireMarkers; compared with Marker::generation on every FIND and LIST.
    int generation = 0;
    // Only ever grows, so each OPEN yields a marker name never issued before.
    int opens = 0;
    std::map<std::string, Marker> markers;
    // Only the front entry is matched against incoming requests, so faults fire strictly in the
    // order they were armed.
    std::deque<std::pair<std::string, std::string>> faults;  // prefix, message (empty: no reply)
    uint32_t nextPlaylist = 1;
    // Track-id sets produced by COUNT, keyed by the tag number returned to the client and consumed
    // by COMMIT TAG.
    std::map<int, std::vector<uint32_t>> tags;
    int nextTag = 0;

    bool answer(FakeTransport& t, const Packet& req);
    bool cache(FakeTransport& t, const Packet& req);
    void find(FakeTransport& t, const Packet& req, const std::vector<CacheRow>& rows,
              const std::string& kind);
    void listPage(FakeTransport& t, const Packet& req, const std::vector<CacheRow>& rows,
                  const std::string& kind);
    bool search(FakeTransport& t, const Packet& req);
    void trackPage(FakeTransport& t, const Packet& req);
    void commitIds(FakeTransport& t, const Packet& req);
    void count(FakeTransport& t, const Packet& req);
    void commitTag(FakeTransport& t, const Packet& req);
    uint32_t playlistNamed(const std::string& name);
};

// ---- the cache requests

bool CacheTestServer::State::cache(FakeTransport& t, const Packet& req) {
    // Parameter 1 is CACHE; parameter 2's tag names the operation, and for OPEN its value names
    // the list kind.
    const std::string op = req.GetParamTag(2);
    if (op == "OPEN") {
        const std::string kind = req.GetParamValue(2);
        // On the third OPEN of the MEDIA list, for example, ++opens gives "MEDIA#3".
        const std::string marker = kind + "#" + std::to_string(++opens);
        markers[marker] = {kind, generation};
        // COUNT is the size of the kind's list. An unknown kind reads as 0 and is left behind as
        // an empty list.
        ok(t, req,
           {{"SEARCH", ""},
            {"CACHE", ""},
            {"OPEN", kind},
            {"MARKER", marker},
            {"COUNT", std::to_string(lists[kind].size())}});
        return true;
    }
    // Any operation other than OPEN needs a marker that was issued and not expired. A missing or
    // stale marker gets "16 old marker" and counts as handled, even for an operation this server
    // does not know.
    const std::string marker = valueOf(req, "MARKER");
    auto m = markers.find(marker);
    if (m == markers.end() || m->second.generation != generation) {
        fail(t, req, "16 old marker");
        return true;
    }
    const std::vector<CacheRow>& rows = lists[m->second.kind];
    if (op == "FIND") find(t, req, rows, m->second.kind);
    if (op == "LIST") listPage(t, req, rows, m->second.kind);
    // Returns false for operations other than FIND and LIST, so the caller can report the request
    // as unknown.
    return op == "FIND" || op == "LIST";
}

void CacheTestServer::State::find(FakeTransport& t, const Packet& req, const std::vector<CacheRow>& rows,
                                  const std::string& kind) {
    Params reply{{"SEARCH", ""}, {"CACHE", ""}, {"FIND", ""}, {"MARKER", valueOf(req, "MARKER")}};
    const size_t n = rows.size();
    // Lookup by ID: FROM is the 1-based position, so an id at index 2 gives FROM 3, and NONE when
    // the id is absent. No START or NAME handling applies in this case.
    if (has(req, "ID")) {
        const uint32_t id = number(valueOf(req, "ID"));
        reply.push_back({"ID", std::to_string(id)});
        auto it = std::find_if(rows.begin(), rows.end(), [id](const CacheRow& r) { return r.id == id; });
        if (it == rows.end())
            reply.push_back({"NONE", ""});
        else
            reply.push_back({"FROM", std::to_string(it - rows.begin() + 1)});
        return ok(t, req, reply);
    }
    // The range: the whole list, or the entries whose key is NAME (the artist or genre of an
    // album-of-artist list, else the entry's name).
    size_t lo = 0, hi = n;
    if (has(req, "NAME")) {
        const std::string name = valueOf(req, "NAME");
        auto key = [&](const CacheRow& r) {
            return kind == "ARTISTMEDIA" ? r.artist : kind == "GENREMEDIA" ? r.genre : r.name;
        };
        // Starting with lo=n and hi=0 leaves lo>=hi when nothing matches. Otherwise lo is the
        // first match and hi is one past the last, so the range is correct only when matching rows
        // are contiguous, as in a list ordered by that key.
        lo = n;
        hi = 0;
        for (size_t i = 0; i < n; ++i)
            if (key(rows[i]) == name) lo = std::min(lo, i), hi = i + 1;
    }
    size_t at = lo;
    // START is matched case-insensitively against names inside [lo,hi). at==hi means no entry was
    // found yet, which is also what stops each loop.
    if (lo < hi && has(req, "START")) {
        const std::string start = lower(valueOf(req, "START"));
        at = hi;
        // With PREV, the first name that begins with START wins. Otherwise the last name sorting
        // below START is taken. For "Abba","Beck","Cher": start "c" gives Cher, while start "bz"
        // has no prefix match and gives Beck.
        if (has(req, "PREV")) {
            for (size_t i = lo; i < hi && at == hi; ++i)
                if (lower(rows[i].name).compare(0, start.size(), start) == 0) at = i;
            for (size_t i = hi; at == hi && i-- > lo;)
                if (lower(rows[i].name) < start) at = i;
        } else {
            // Without PREV, the result is the first name not below START. With the rows above,
            // start "bz" gives Cher, and start "d" gives no entry (at stays hi).
            for (size_t i = lo; i < hi && at == hi; ++i)
                if (lower(rows[i].name) >= start) at = i;
        }
    }
    // FROM is the 1-based position of at, but FOR is the size of the whole range, not the count
    // from at. With lo=3, hi=5 and at=4, the reply is FROM 5 FOR 2.
    if (lo >= hi || at >= hi) {
        reply.push_back({"NONE", ""});
    } else {
        reply.push_back({"FROM", std::to_string(at + 1)});
        reply.push_back({"FOR", std::to_string(hi - lo)});
    }
    ok(t, req, reply);
}

void CacheTestServer::State::listPage(FakeTransport& t, const Packet& req, const std::vector<CacheRow>& rows,
                                      const std::string& kind) {
    // pageOf works out from the request, the list size and the page size: a 1-based first entry
    // from, an entry count n and an eof flag. The loop below indexes rows[from-1+k] on the
    // assumption that these stay within the list.
    const Page pg = pageOf(req, static_cast<uint32_t>(rows.size()), pageSize);
    const bool fixed = has(req, "FIXED");
    Params reply{{"SEARCH", ""},
                 {"CACHE", ""},
                 {"LIST", ""},
                 {"MARKER", valueOf(req, "MARKER")},
                 {"FROM", std::to_string(pg.from)},
                 {"FOR", std::to_string(pg.n)}};
    for (uint32_t k = 0; k < pg.n; ++k) {
        const CacheRow& r = rows[pg.from - 1 + k];
        const std::string id = std::to_string(r.id);
        reply.push_back({"AT", std::to_string(pg.from + k)});
        // FIXED makes every kind reply in the album layout (NAME, ID, ARTIST, GENRE).
        if (kind == "MEDIA" || fixed) {
            reply.insert(reply.end(),
                         {{"NAME", r.name}, {"ID", id}, {"ARTIST", r.artist}, {"GENRE", r.genre}});
        } else if (kind == "ARTIST" || kind == "GENRE") {
            reply.push_back({"NAME", r.name});
        } else if (kind == "ARTISTMEDIA") {
            // For album-of-artist rows NAME carries the artist and MEDIA the album name; the genre
            // variant below does the same with the genre.
            reply.insert(reply.end(), {{"NAME", r.artist}, {"MEDIA", r.name}, {"ID", id}});
        } else if (kind == "GENREMEDIA") {
            reply.insert(reply.end(),
                         {{"NAME", r.genre}, {"MEDIA", r.name}, {"ID", id}, {"ARTIST", r.artist}});
        } else {  // PLAYLIST, PRESET
            reply.insert(reply.end(), {{"NAME", r.name}, {"ID", id}});
        }
    }
    if (pg.eof) reply.push_back({"EOF", ""});
    ok(t, req, reply);
}

// ---- the other searches

bool CacheTestServer::State::search(FakeTransport& t, const Packet& req) {
    // The first parameter's tag selects the search family. The order of the checks matters, since
    // MEDIA and COMMIT each lead to two different handlers.
    const std::string first = req.GetParamTag(1);
    if (first == "CACHE") return cache(t, req);
    // A TRACK tag anywhere turns a MEDIA or PLAYLIST search into a page of tracks.
    if ((first == "MEDIA" || first == "PLAYLIST") && has(req, "TRACK")) {
        trackPage(t, req);
        return true;
    }
    // Exactly two parameters means a detail lookup; parameter 2's value is the album id, searched
    // in the MEDIA list.
    if (first == "MEDIA" && req.NumParams() == 2) {
        const uint32_t id = number(req.GetParamValue(2));
        for (const CacheRow& r : lists["MEDIA"])
            if (r.id == id) {
                ok(t, req,
                   {{"MEDIA", ""},
                    {"ID", std::to_string(id)},
                    {"NAME", r.name},
                    {"ARTIST", r.artist},
                    {"GENRE", r.genre}});
                return true;
            }
        fail(t, req, "07 no such album");
        return true;
    }
    // COMMIT with TAG must be tested before plain COMMIT, which would otherwise take it.
    if (first == "COMMIT" && has(req, "TAG")) {
        commitTag(t, req);
        return true;
    }
    if (first == "COMMIT") {
        commitIds(t, req);
        return true;
    }
    if (first == "COUNT") {
        count(t, req);
        return true;
    }
    return false;
}

void CacheTestServer::State::trackPage(FakeTransport& t, const Packet& req) {
    const std::string kind = req.GetParamTag(1);
    const uint32_t id = number(valueOf(req, "ID"));
    auto it = tracks.find(id);
    // Only ids given tracks by setTracks or created by playlistNamed exist here; any other id
    // fails with "07 no such list".
    if (it == tracks.end()) return fail(t, req, "07 no such list");
    // When the request carries NONE, the reply carries NONE once after the header and again after
    // each track whose media flag is false.
    const bool none = has(req, "NONE");
    const Page pg = pageOf(req, static_cast<uint32_t>(it->second.size()), pageSize);
    Params reply{{"SEARCH", ""},
                 {kind, ""},
                 {"ID", std::to_string(id)},
                 {"TRACK", ""},
                 {"FROM", std::to_string(pg.from)},
                 {"FOR", std::to_string(pg.n)}};
    if (none) reply.push_back({"NONE", ""});
    for (uint32_t k = 0; k < pg.n; ++k) {
        const TestTrack& tr = it->second[pg.from - 1 + k];
        reply.insert(reply.end(),
                     {{"AT", std::to_string(pg.from + k)}, {"ID", std::to_string(tr.id)}, {"NAME", tr.name}});
        if (none && !tr.media) reply.push_back({"NONE", ""});
    }
    if (pg.eof) reply.push_back({"EOF", ""});
    ok(t, req, reply);
}

uint32_t CacheTestServer::State::playlistNamed(const std::string& name) {
    std::vector<CacheRow>& rows = lists["PLAYLIST"];
    for (const CacheRow& r : rows)
        if (r.name == name) return r.id;
    // A new name gets the base 0x05000000 plus 100 plus the counter, so the first created playlist
    // gets 0x05000000+101. The empty track entry lets later track pages and commits by id find it.
    const uint32_t id = 0x05000000 + 100 + nextPlaylist++;
    rows.push_back({name, id, "", ""});
    tracks[id];
    return id;
}

void CacheTestServer::State::commitIds(FakeTransport& t, const Packet& req) {
    std::vector<uint32_t> ids;
    // Every ID parameter from position 2 onward is collected, in request order.
    for (int i = 2; i <= req.NumParams(); ++i)
        if (req.GetParamTag(i) == "ID") ids.push_back(number(req.GetParamValue(i)));
    uint32_t id;
    bool replace = has(req, "REPLACE");
    // With a PLAYLIST id the tracks are appended unless REPLACE is present, and an unknown id
    // fails. Without one, the named playlist (or "Playlist N", with N the counter before
    // playlistNamed increments it) is found or created, and its contents are always replaced.
    if (has(req, "PLAYLIST")) {
        id = number(valueOf(req, "PLAYLIST"));
        if (!tracks.count(id)) return fail(t, req, "07 no such playlist");
    } else {
        const std::string name =
            has(req, "NAME") ? valueOf(req, "NAME") : "Playlist " + std::to_string(nextPlaylist);
        id = playlistNamed(name);
        replace = true;
    }
    std::vector<TestTrack>& content = tracks[id];
    if (replace) content.clear();
    // Committed tracks get the name "Track <id>" and a true media flag.
    for (uint32_t track : ids) content.push_back({track, "Track " + std::to_string(track), true});
    std::string name;
    // The reply name comes from the PLAYLIST list. It stays empty for a playlist that has tracks
    // but no list row, such as one made only through setTracks.
    for (const CacheRow& r : lists["PLAYLIST"])
        if (r.id == id) name = r.name;
    ok(t, req, {{"PLAYLIST", std::to_string(id)}, {"NAME", name}});
}

void CacheTestServer::State::count(FakeTransport& t, const Packet& req) {
    // CAT ARTIST compares album artists with LIKE; any other CAT compares genres.
    const std::string cat = valueOf(req, "CAT"), like = valueOf(req, "LIKE");
    std::vector<uint32_t> found;
    for (const CacheRow& r : lists["MEDIA"])
        if ((cat == "ARTIST" ? r.artist : r.genre) == like)
            for (const TestTrack& tr : tracks[r.id]) found.push_back(tr.id);
    // Tag numbers start at 1. A tag stays stored after use, so the same tag can be committed
    // again.
    const int tag = ++nextTag;
    tags[tag] = found;
    ok(t, req, {{"COUNT", std::to_string(found.size())}, {"TAG", std::to_string(tag)}});
}

void CacheTestServer::State::commitTag(FakeTransport& t, const Packet& req) {
    // The tagged ids replace the named playlist's contents, with that playlist created first if
    // the name is new.
    auto it = tags.find(static_cast<int>(number(valueOf(req, "TAG"))));
    if (it == tags.end()) return fail(t, req, "07 no such tag");
    const uint32_t id = playlistNamed(valueOf(req, "NAME"));
    tracks[id].clear();
    for (uint32_t track : it->second) tracks[id].push_back({track, "Track", true});
    ok(t, req, {{"COMMIT", ""}, {"ID", std::to_string(id)}});
}

// ---- dispatch

bool CacheTestServer::State::answer(FakeTransport& t, const Packet& req) {
    const std::string w = words(req);
    // The fault check comes before destination routing, so requests to zones can be failed or
    // dropped too.
    if (!faults.empty() && w.compare(0, faults.front().first.size(), faults.front().first) == 0) {
        const std::string message = faults.front().second;
        // The fault is consumed either way. An empty message sends no reply, yet the request still
        // counts as handled, so the client waits on it.
        faults.pop_front();
        if (!message.empty()) fail(t, req, message);
        return true;
    }
    // Anything not addressed to "server" is treated as a zone command. SELECT echoes ID, echoes
    // NUM (or "1" when absent) and reports TOTAL 3; everything else gets a bare OK.
    if (req.GetDestId() != "server") {
        if (req.GetCmd() == "SELECT") {
            ok(t, req,
               {{"ID", valueOf(req, "ID")},
                {"NUM", has(req, "NUM") ? valueOf(req, "NUM") : "1"},
                {"TOTAL", "3"}});
        } else {
            ok(t, req, {});
        }
        return true;
    }
    if (req.GetCmd() == "SEARCH") return search(t, req);
    if (req.GetCmd() == "DELETE" || req.GetCmd() == "ALTER" || req.GetCmd() == "PRESET") {
        ok(t, req, {});
        return true;
    }
    // Start-up requests and anything else not handled above are answered by the shared base
    // server.
    return answerAsServer(t, req, base);
}

// ---- CacheTestServer

CacheTestServer::CacheTestServer() : state_(std::make_shared<State>()) {}

// Returns a reference into the shared state without taking the lock.
TestServer& CacheTestServer::base() {
    return state_->base;
}

void CacheTestServer::setList(const std::string& kind, const std::vector<CacheRow>& rows) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->lists[kind] = rows;
}

void CacheTestServer::setTracks(uint32_t id, const std::vector<TestTrack>& tracks) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->tracks[id] = tracks;
}

std::vector<TestTrack> CacheTestServer::tracks(uint32_t id) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->tracks.find(id);
    return it == state_->tracks.end() ? std::vector<TestTrack>() : it->second;
}

std::vector<CacheRow> CacheTestServer::list(const std::string& kind) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Uses operator[], so reading an unknown kind inserts an empty list.
    return state_->lists[kind];
}

void CacheTestServer::setPageSize(uint32_t n) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->pageSize = n;
}

void CacheTestServer::expireMarkers() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Markers are not erased; every existing one just stops matching the new generation.
    ++state_->generation;
}

void CacheTestServer::failNext(const std::string& prefix, const std::string& message) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->faults.push_back({prefix, message});
}

void CacheTestServer::dropNext(const std::string& prefix) {
    // An empty message is what makes answer swallow the request without replying.
    failNext(prefix, std::string());
}

bool CacheTestServer::answer(FakeTransport& transport, const Packet& req) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->answer(transport, req);
}

FakeTransport::Responder CacheTestServer::responder() const {
    // The closure holds its own shared_ptr copy, so it stays usable after this CacheTestServer is
    // destroyed. Unlike answer, it discards whether the request was known.
    std::shared_ptr<State> state = state_;
    return [state](FakeTransport& t, const Packet& req) {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->answer(t, req);
    };
}

// ---- InlineReplyTransport

bool InlineReplyTransport::send(const std::string& packetText) {
    // Delivery runs on a separate thread that is joined before send returns. A reply that triggers
    // another send re-enters this method on that thread and starts one more nested thread.
    const bool sent = FakeTransport::send(packetText);
    if (inline_ && numQueued() > 0) {
        std::thread receiver([this] { deliverAll(); });
        receiver.join();
    }
    return sent;
}

// ---- CacheRecorder

std::string opName(int op) {
    std::string s = toString(static_cast<BCIOp>(op));
    // Strips a leading "BCI_" from the enum's text form; a name without that prefix is returned as
    // is.
    return s.compare(0, 4, "BCI_") == 0 ? s.substr(4) : s;
}

std::string outcomeName(int outcome) {
    std::string s = toString(static_cast<BCIResult>(outcome));
    return s.compare(0, 4, "BCI_") == 0 ? s.substr(4) : s;
}

void CacheRecorder::add(const std::string& line) {
    {
        // The line is stored under the lock, but the hook runs after it is released. The hook may
        // therefore call lines(), take() or count() without deadlocking on the non-recursive
        // mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    }
    if (hook) hook(line);
}

void CacheRecorder::BGCB_ack_iter(int tid, int op, int outcome, const GWCmdResult& r) {
    add("iter " + std::to_string(tid) + " " + opName(op) + " " + outcomeName(outcome) + " " + r.toString());
}

void CacheRecorder::BGCB_ack_list_range(uint32_t tid, std::vector<BrowseItem>* entries,
                                        const GWCmdResult& r) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A null entries pointer clears the stored range and is logged with a count of 0.
        range_ = entries ? *entries : std::vector<BrowseItem>();
    }
    add("range " + std::to_string(tid) + " " + std::to_string(entries ? entries->size() : 0) + " " +
        r.toString());
}

void CacheRecorder::BGCB_list_changed(uint32_t cacheId) {
    add("list " + std::to_string(cacheId));
}

void CacheRecorder::BGCB_current_changed(uint32_t cacheId) {
    add("current " + std::to_string(cacheId));
}

void CacheRecorder::BGCB_cache_updated(uint32_t cacheId) {
    add("updated " + std::to_string(cacheId));
}

std::vector<std::string> CacheRecorder::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::vector<std::string> CacheRecorder::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the read cursor advances; lines_ keeps everything, so lines() and count() still include
    // lines already taken.
    std::vector<std::string> out(lines_.begin() + static_cast<long>(taken_), lines_.end());
    taken_ = lines_.size();
    return out;
}

std::vector<BrowseItem> CacheRecorder::rangeEntries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return range_;
}

size_t CacheRecorder::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_.size();
}
