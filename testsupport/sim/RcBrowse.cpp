/*
 * Answers the browse requests of one remote-control connection. classify recognises them by their
 * words and parameter shapes, and answer sends each kind to its handler. open copies a list out of
 * the library under SimCore's lock into a Cache stored under a fresh marker; find and list then
 * read only that copy. commit and edit change the library under the lock, then call changed
 * outside it. changed closes every open cache of the affected kinds, remembers their markers as
 * outdated, and queues subscription updates. The owner collects those updates with takeUpdates.
 */
#include "RcBrowse.h"

#include <algorithm>
#include <set>

#include "RcPager.h"
#include "RcRequests.h"

namespace orvosim {
namespace {

// The server's error number for a search-cache marker it has closed.
constexpr uint32_t kErrOldMarker = 0x16;

// The first character of a marker names its list kind.
char markerLetter(const std::string& kind) {
    // A kind not in this table gives 0, and open refuses it as an unsupported list. The letter
    // starts the marker: if the third cache opened is ARTISTMEDIA, its marker is "A3".
    static const std::map<std::string, char> letters = {
        {"MEDIA", 'm'},  {"ARTIST", 'a'},      {"PLAYLIST", 'p'},  {"GENRE", 'g'},
        {"PRESET", 'r'}, {"ARTISTMEDIA", 'A'}, {"GENREMEDIA", 'G'}};
    auto it = letters.find(kind);
    return it == letters.end() ? 0 : it->second;
}

// A tag with an empty value fails here, so NAME: with no text counts as no NAME at all.
bool textAt(const SimPacket& p, size_t i, const char* tag) {
    return p.tagAt(i, tag) && !p.params[i].value.empty();
}

// COMMIT, ID:d..., then PLAYLIST:d or NAME:t each optionally followed by REPLACE, or nothing more.
bool commitShape(const SimPacket& p) {
    // Parameter 0 is COMMIT, so parsing starts at 1. For COMMIT ID:4 ID:9 NAME:Mix REPLACE, the
    // IDs move i to 3, NAME to 4 and REPLACE to 5, which equals the size. A bare COMMIT also
    // passes. A second PLAYLIST or NAME leaves i short of the size and is refused.
    size_t i = 1;
    while (decimalAt(p, i, "ID")) ++i;
    if (decimalAt(p, i, "PLAYLIST") || textAt(p, i, "NAME")) {
        ++i;
        if (emptyAt(p, i, "REPLACE")) ++i;
    }
    return i == p.params.size();
}

}  // namespace

std::optional<RequestKind> RcBrowse::classify(const SimPacket& p) {
    const size_t n = p.params.size();
    // Only the opening words are checked here. find checks the rest of the shape and answers Bad
    // FIND.
    if (p.cmd == "SEARCH" && n >= 4 && emptyAt(p, 0, "CACHE") && emptyAt(p, 1, "FIND") &&
        textAt(p, 2, "MARKER"))
        return RequestKind::CacheFind;
    // A sixth parameter is accepted only when it is NONE; playlistTracks turns it into markNone.
    if (p.cmd == "SEARCH" && emptyAt(p, 0, "PLAYLIST") && (n == 5 || (n == 6 && emptyAt(p, 5, "NONE"))) &&
        decimalAt(p, 1, "ID") && emptyAt(p, 2, "TRACK") && decimalAt(p, 3, "FROM") && decimalAt(p, 4, "FOR"))
        return RequestKind::PlaylistTracks;
    if (p.cmd == "SEARCH" && emptyAt(p, 0, "COMMIT") && commitShape(p)) return RequestKind::PlaylistCommit;
    // The three edit forms: DELETE PLAYLIST ID:d, ALTER PLAYLIST ID:d NAME:t, and PRESET ID:d
    // CLEAR.
    if ((p.cmd == "DELETE" && n == 2 && emptyAt(p, 0, "PLAYLIST") && decimalAt(p, 1, "ID")) ||
        (p.cmd == "ALTER" && n == 3 && emptyAt(p, 0, "PLAYLIST") && decimalAt(p, 1, "ID") &&
         textAt(p, 2, "NAME")) ||
        (p.cmd == "PRESET" && n == 2 && decimalAt(p, 0, "ID") && emptyAt(p, 1, "CLEAR")))
        return RequestKind::PlaylistEdit;
    // UPDATE with PLAYLISTDB:on|off selects the playlist-database update; UPDATE CACHE
    // CLOSE:on|off selects the cache-close update.
    if (p.cmd == "STATUS" && emptyAt(p, 0, "UPDATE") &&
        ((n == 2 && onOffAt(p, 1, "PLAYLISTDB")) ||
         (n == 3 && emptyAt(p, 1, "CACHE") && onOffAt(p, 2, "CLOSE"))))
        return RequestKind::BrowseUpdates;
    return std::nullopt;
}

// CacheOpen and CacheList are served here even though classify never returns them.
bool RcBrowse::serves(RequestKind kind) {
    switch (kind) {
        case RequestKind::CacheOpen:
        case RequestKind::CacheList:
        case RequestKind::CacheFind:
        case RequestKind::PlaylistTracks:
        case RequestKind::PlaylistCommit:
        case RequestKind::PlaylistEdit:
        case RequestKind::BrowseUpdates:
            return true;
        default:
            return false;
    }
}

SimPacket RcBrowse::answer(const SimPacket& request, RequestKind kind) {
    // Any kind not listed falls through to subscribe, so only kinds for which serves is true
    // should reach this call.
    switch (kind) {
        case RequestKind::CacheOpen:
            return open(request);
        case RequestKind::CacheList:
            return list(request);
        case RequestKind::CacheFind:
            return find(request);
        case RequestKind::PlaylistTracks:
            return playlistTracks(request);
        case RequestKind::PlaylistCommit:
            return commit(request);
        case RequestKind::PlaylistEdit:
            return edit(request);
        default:
            return subscribe(request);
    }
}

// ---- the lists

std::vector<RcBrowse::Row> RcBrowse::rowsOf(const std::string& kind) {
    // The caller holds SimCore's lock. Each row is a copy, so the cache stays valid after the lock
    // is released.
    const SimLibrary& lib = core_.lib();
    std::vector<Row> rows;
    if (kind == "MEDIA" || kind == "ARTISTMEDIA" || kind == "GENREMEDIA") {
        for (const SimAlbum& a : lib.albums) rows.push_back({a.id, a.title, a.artist, a.genre});
        if (kind == "MEDIA") return rows;  // in the library's order
        const bool byArtist = kind == "ARTISTMEDIA";
        // The sort is stable, so rows with equal keys keep the library's order. Albums (B,"Y"),
        // (A,"Z"), (A,"X") sorted by artist come out as A/X, A/Z, B/Y.
        std::stable_sort(rows.begin(), rows.end(), [byArtist](const Row& x, const Row& y) {
            const std::string& kx = byArtist ? x.artist : x.genre;
            const std::string& ky = byArtist ? y.artist : y.genre;
            return kx != ky ? kx < ky : x.name < y.name;
        });
    } else if (kind == "ARTIST" || kind == "GENRE") {
        // A std::set removes duplicates and sorts by byte value. Every such row has id 0, so
        // firstAt ends up holding only position 0 for these lists.
        std::set<std::string> names;
        for (const SimAlbum& a : lib.albums) names.insert(kind == "ARTIST" ? a.artist : a.genre);
        for (const std::string& name : names)
            if (!name.empty()) rows.push_back({0, name, "", ""});
    } else if (kind == "PLAYLIST") {
        for (const SimPlaylist& pl : lib.playlists) rows.push_back({pl.id, pl.name, "", ""});
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& x, const Row& y) { return x.name < y.name; });
    } else if (kind == "PRESET") {
        // An unknown kind gets no rows. That case can only come from rowsOf, because open refuses
        // unknown kinds first.
        for (const SimPreset& p : lib.presets) rows.push_back({p.id, p.name, "", ""});
    }
    return rows;
}

SimPacket RcBrowse::open(const SimPacket& request) {
    // Parameter 1 holds the list kind as the request carries it.
    const std::string& kind = request.params[1].value;
    const char letter = markerLetter(kind);
    if (letter == 0) return makeError(request, kErrUnknownRequest, "Unsupported list " + kind);
    Cache cache{kind, {}, {}};
    {
        auto guard = core_.lock();
        cache.rows = rowsOf(kind);
    }
    // The loop runs backwards so that earlier positions overwrite later ones. Ids [7,3,7] give
    // 7→2, then 3→1, then 7→0, so each id maps to its first row.
    for (size_t i = cache.rows.size(); i-- > 0;) cache.firstAt[cache.rows[i].id] = i;
    // The counter only grows, so a new marker never repeats one that is open or closed. The first
    // cache opened gets number 1.
    const std::string marker = letter + std::to_string(++markers_);
    const size_t count = cache.rows.size();
    caches_[marker] = std::move(cache);
    return makeAck(request, "OK")
        .add("SEARCH")
        .add("CACHE")
        .add("OPEN", kind)
        .add("MARKER", marker)
        .add("COUNT", std::to_string(count));
}

const RcBrowse::Cache* RcBrowse::cacheOf(const SimPacket& request) const {
    // For both CACHE FIND and CACHE LIST, parameter 2 is the MARKER.
    auto it = caches_.find(request.params[2].value);
    return it == caches_.end() ? nullptr : &it->second;
}

SimPacket RcBrowse::noCache(const SimPacket& request) const {
    // A marker that changed closed gets error 0x16. Any other unknown marker gets not found.
    if (closed_.count(request.params[2].value)) return makeError(request, kErrOldMarker, "Old marker");
    return makeError(request, kErrNotFound, "Unknown marker");
}

SimPacket RcBrowse::find(const SimPacket& request) {
    const Cache* cache = cacheOf(request);
    const std::string& marker = request.params[2].value;
    if (!cache) return noCache(request);
    const std::vector<Row>& rows = cache->rows;
    SimPacket reply = makeAck(request, "OK").add("SEARCH").add("CACHE").add("FIND").add("MARKER", marker);
    const SimPacket& p = request;
    // The ID form answers with the 1-based position of the id's first row. For ids [7,3,7], ID:7
    // gives FROM 1.
    if (p.params.size() == 4 && decimalAt(p, 3, "ID")) {
        const uint32_t id = decimalValue(p, 3);
        reply.add("ID", std::to_string(id));
        auto at = cache->firstAt.find(id);
        return at == cache->firstAt.end() ? reply.add("NONE")
                                          : reply.add("FROM", std::to_string(at->second + 1));
    }
    // [NAME:t] [START:any [PREV|NEXT]] [FOR], in this order and nothing else.
    size_t i = 3;
    const bool named = textAt(p, i, "NAME");
    const std::string name = named ? p.params[i++].value : std::string();
    const bool started = p.tagAt(i, "START");
    // Both the START text and each entry name pass through lower before they are compared.
    const std::string start = started ? lower(p.params[i++].value) : std::string();
    const bool prev = started && emptyAt(p, i, "PREV");
    // PREV or NEXT is taken only right after START. Without START the word is not consumed, so i
    // stays short and the request is refused.
    if (started && (prev || emptyAt(p, i, "NEXT"))) ++i;
    if (emptyAt(p, i, "FOR")) ++i;
    if (i != p.params.size() || (!named && !started))
        return makeError(request, kErrUnknownRequest, "Bad FIND");
    // The range: the whole list, or the entries NAME names (by their artist or genre in an
    // artist's or genre's album list).
    size_t lo = 0, hi = rows.size();
    // The range runs from the first to the last row whose key equals NAME. With artists [A,B,B,C]
    // in ARTISTMEDIA, NAME:B gives lo 1 and hi 3. If nothing matches, lo ends above hi.
    if (named) {
        auto key = [&](const Row& r) {
            return cache->kind == "ARTISTMEDIA" ? r.artist : cache->kind == "GENREMEDIA" ? r.genre : r.name;
        };
        lo = rows.size(), hi = 0;
        for (size_t k = 0; k < rows.size(); ++k)
            if (key(rows[k]) == name) lo = std::min(lo, k), hi = k + 1;
    }
    size_t at = lo;
    // Names [apple, banana, cherry] with START:b NEXT match banana, so the answer is FROM 2. With
    // START:bz PREV, no name begins with "bz", so the backward loop takes the last name below it,
    // banana. With START:0 PREV, no name qualifies and the answer is NONE.
    if (lo < hi && started) {
        // NEXT (or no direction): the first entry from the text on; PREV: the first that begins
        // with it, else the last before it.
        at = hi;
        for (size_t k = lo; k < hi && at == hi; ++k) {
            const std::string entry = lower(rows[k].name);
            if (prev ? entry.compare(0, start.size(), start) == 0 : entry >= start) at = k;
        }
        for (size_t k = hi; prev && at == hi && k-- > lo;)
            if (lower(rows[k].name) < start) at = k;
    }
    if (lo >= hi || at >= hi) return reply.add("NONE");
    // FOR is the size of the whole range, not the number of rows left after FROM.
    return reply.add("FROM", std::to_string(at + 1)).add("FOR", std::to_string(hi - lo));
}

SimPacket RcBrowse::list(const SimPacket& request) {
    const Cache* cache = cacheOf(request);
    const std::string& marker = request.params[2].value;
    if (!cache) return noCache(request);
    uint32_t from = 1, wanted = 0;
    bool fixed = false;
    // Tags other than FROM, FOR and FIXED are ignored. A zero or non-decimal FROM or FOR is
    // refused.
    for (size_t i = 3; i < request.params.size(); ++i) {
        const SimParam& p = request.params[i];
        uint32_t* target = p.tag == "FROM" ? &from : p.tag == "FOR" ? &wanted : nullptr;
        if (target && (!parseDecimal(p.value, target) || *target == 0))
            return makeError(request, kErrUnknownRequest, "Bad FROM or FOR");
        if (p.tag == "FIXED") fixed = true;
    }
    // When FOR is absent, the page asks for every entry from FROM on.
    if (wanted == 0) wanted = 0xFFFFFFFF;
    const std::vector<Row>& rows = cache->rows;
    const std::string& kind = cache->kind;
    SimPacket reply = makeAck(request, "OK");
    reply.add("SEARCH")
        .add("CACHE")
        .add("LIST")
        .add("MARKER", marker)
        .add("FROM", std::to_string(from))
        .add("FOR");
    // The position is 1-based. With FIXED, artist and genre album lists answer in the MEDIA entry
    // shape.
    auto entry = [&](size_t position) {
        const Row& r = rows[position - 1];
        const std::string at = std::to_string(position), id = std::to_string(r.id);
        if (kind == "MEDIA" || (fixed && (kind == "ARTISTMEDIA" || kind == "GENREMEDIA")))
            return std::vector<SimParam>{
                {"AT", at}, {"NAME", r.name}, {"ID", id}, {"ARTIST", r.artist}, {"GENRE", r.genre}};
        if (kind == "ARTIST" || kind == "GENRE") return std::vector<SimParam>{{"AT", at}, {"NAME", r.name}};
        if (kind == "ARTISTMEDIA")
            return std::vector<SimParam>{{"AT", at}, {"NAME", r.artist}, {"MEDIA", r.name}, {"ID", id}};
        if (kind == "GENREMEDIA")
            return std::vector<SimParam>{
                {"AT", at}, {"NAME", r.genre}, {"MEDIA", r.name}, {"ID", id}, {"ARTIST", r.artist}};
        return std::vector<SimParam>{{"AT", at}, {"NAME", r.name}, {"ID", id}};  // PLAYLIST, PRESET
    };
    // A result of 0 while FROM is inside the list means the first entry did not fit, so the
    // request is refused. A FROM past the end gives an empty page instead.
    if (fillPage(&reply, 6, from, wanted, rows.size(), entry) == 0 && from <= rows.size())
        return makeError(request, kErrTooLong, "Entry too long");
    return reply;
}

// ---- playlists

SimPacket RcBrowse::playlistTracks(const SimPacket& request) {
    // classify has already checked that parameters 1, 3 and 4 are ID, FROM and FOR decimals.
    const uint32_t id = decimalValue(request, 1), from = decimalValue(request, 3),
                   wanted = decimalValue(request, 4);
    const bool markNone = request.params.size() == 6;
    if (from == 0 || wanted == 0) return makeError(request, kErrUnknownRequest, "Bad FROM or FOR");
    std::vector<SimTrack> tracks;
    {
        auto guard = core_.lock();
        SimLibrary& lib = core_.lib();
        const SimPlaylist* pl = lib.findPlaylist(id);
        if (!pl) return makeError(request, kErrNotFound, "No such playlist");
        // Ids of tracks no longer in the library are skipped. Copies are taken so that the page
        // can be built after the lock is released.
        for (uint32_t t : pl->trackIds)
            if (const SimTrack* track = lib.findTrack(t))
                tracks.push_back({track->id, track->name, 0, 0, track->hasMedia, {}});
    }
    return trackListPage(request, "PLAYLIST", id, tracks, from, wanted, markNone);
}

SimPacket RcBrowse::commit(const SimPacket& request) {
    std::vector<uint32_t> ids;
    size_t i = 1;
    for (; decimalAt(request, i, "ID"); ++i) ids.push_back(decimalValue(request, i));
    const bool byId = decimalAt(request, i, "PLAYLIST"), byName = textAt(request, i, "NAME");
    // REPLACE counts only right after a PLAYLIST or NAME target.
    const bool replace = (byId || byName) && emptyAt(request, i + 1, "REPLACE");
    SimPlaylist* target = nullptr;
    SimPacket reply = makeAck(request, "OK");
    {
        auto guard = core_.lock();
        SimLibrary& lib = core_.lib();
        // Every track id is checked before anything changes, so one unknown id leaves the library
        // unchanged.
        for (uint32_t t : ids)
            if (!lib.findTrack(t))
                return makeError(request, kErrNotFound, "No such track " + std::to_string(t));
        if (byId) target = lib.findPlaylist(decimalValue(request, i));
        // When several playlists share the name, the last one in library order wins.
        for (SimPlaylist& pl : lib.playlists)
            if (byName && pl.name == request.params[i].value) target = &pl;
        if (byId && !target) return makeError(request, kErrNotFound, "No such playlist");
        if (!target) {
            // With no match, a playlist is created. An unnamed one is named from the low 24 bits
            // of its id, so id 0x01000005 becomes "Playlist 5".
            target = lib.findPlaylist(lib.createPlaylist(byName ? request.params[i].value : "", {}));
            if (!byName) target->name = "Playlist " + std::to_string(target->id & 0xFFFFFF);
        }
        if (replace) target->trackIds.clear();
        target->trackIds.insert(target->trackIds.end(), ids.begin(), ids.end());
        reply.add("PLAYLIST", std::to_string(target->id)).add("NAME", target->name);
    }
    // This runs after the lock is released. It also closes this connection's own PLAYLIST caches.
    changed("PLAYLIST");
    return reply;
}

SimPacket RcBrowse::edit(const SimPacket& request) {
    const bool preset = request.cmd == "PRESET";
    // PRESET carries its ID first; DELETE and ALTER carry it after the PLAYLIST word.
    const uint32_t id = decimalValue(request, preset ? 0 : 1);
    {
        auto guard = core_.lock();
        SimLibrary& lib = core_.lib();
        if (preset) {
            auto it = std::find_if(lib.presets.begin(), lib.presets.end(),
                                   [id](const SimPreset& p) { return p.id == id; });
            if (it == lib.presets.end()) return makeError(request, kErrNotFound, "No such preset");
            lib.presets.erase(it);
        } else {
            SimPlaylist* pl = lib.findPlaylist(id);
            if (!pl) return makeError(request, kErrNotFound, "No such playlist");
            // The index is recovered from the element's address within the playlists' storage.
            if (request.cmd == "DELETE")
                lib.playlists.erase(lib.playlists.begin() + (pl - lib.playlists.data()));
            else
                pl->name = request.params[2].value;
        }
    }
    changed(preset ? "PRESET" : "PLAYLIST");
    return makeAck(request, "OK");
}

// ---- updates

SimPacket RcBrowse::subscribe(const SimPacket& request) {
    // The latest subscriber receives every update, whichever subscription it set. Any value other
    // than ON turns the subscription off.
    subscriber_ = request.source;
    if (request.params.size() == 2)
        playlistDb_ = request.params[1].value == "ON";
    else
        cacheClose_ = request.params[2].value == "ON";
    return makeAck(request, "OK");
}

void RcBrowse::albumsChanged() {
    // MEDIA closes every album-derived cache, including artist and genre lists.
    changed("MEDIA");
}

void RcBrowse::playlistsChanged() {
    changed("PLAYLIST");
}

void RcBrowse::changed(const std::string& kind) {
    // The caches of the changed lists close: their markers are outdated from now on.
    static const std::map<std::string, std::set<std::string>> closes = {
        {"MEDIA", {"MEDIA", "ARTIST", "GENRE", "ARTISTMEDIA", "GENREMEDIA"}},
        {"PLAYLIST", {"PLAYLIST"}},
        {"PRESET", {"PRESET"}}};
    // .at throws for a kind missing from the table. The callers pass only these three.
    const std::set<std::string>& kinds = closes.at(kind);
    for (auto it = caches_.begin(); it != caches_.end();) {
        if (!kinds.count(it->second.kind)) {
            ++it;
            continue;
        }
        // The marker is kept so that later requests get the Old marker error.
        closed_.insert(it->first);
        it = caches_.erase(it);
    }
    if (kind == "PLAYLIST" && playlistDb_) updates_.push_back(makeUpdate(subscriber_).add("PLAYLISTDB"));
    // This is queued whenever CACHE CLOSE is on, even if no cache of that kind was open.
    if (cacheClose_) updates_.push_back(makeUpdate(subscriber_).add("CACHE").add(kind).add("CLOSE"));
}

void RcBrowse::takeUpdates(std::vector<SimPacket>* out) {
    // The updates are handed over in the order they were queued, then the queue is emptied, so
    // each update goes out once.
    out->insert(out->end(), updates_.begin(), updates_.end());
    updates_.clear();
}

}  // namespace orvosim
