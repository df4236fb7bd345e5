/*
 * Serves one remote-control connection's requests to zones, and its track-database searches and
 * commits. answer takes the core lock, finds the zone named by the request's destination and hands
 * it to play, select, subscribe or status. Each of these changes the zone in the library and calls
 * changed, which queues UPDATE packets in updates_ for the change bits the zone is subscribed to;
 * takeUpdates later moves them out. count keeps the matching track ids under a new tag, and commit
 * turns a tag's tracks into a playlist. The private helpers run with the lock already held by
 * their caller.
 */
#include "RcPlayout.h"

#include <algorithm>
#include <cstdlib>

#include "RcRequests.h"

namespace orvosim {
namespace {

// The index of the first parameter tagged tag from i on; npos when there is none.
size_t find(const SimPacket& p, const char* tag, size_t i = 0) {
    // A start index past the end returns npos at once. Callers often use the found index plus one
    // to reach the value of the parameter that follows the tag.
    for (; i < p.params.size(); ++i)
        if (p.params[i].tag == tag) return i;
    return std::string::npos;
}

bool has(const SimPacket& p, const char* tag) {
    return find(p, tag) != std::string::npos;
}

// A signed decimal; false for anything else.
bool signedValue(const std::string& text, int64_t* out) {
    // At most 11 characters allows a sign and ten digits, so strtoll cannot overflow int64. For
    // example, "+5" skips the sign and gives 5, while "-" alone fails because no digits follow it.
    if (text.empty() || text.size() > 11) return false;
    size_t digits = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (digits == text.size() || text.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    *out = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

const char* onOff(bool on) {
    return on ? "ON" : "OFF";
}

// The track with id, its album and its original (1-based) number there; null when unknown.
const SimTrack* trackOf(SimLibrary& lib, uint32_t id, SimAlbum** album, uint32_t* orig) {
    SimAlbum* a = nullptr;
    const SimTrack* t = lib.findTrack(id, &a);
    if (!t) return nullptr;
    *album = a;
    *orig = static_cast<uint32_t>(t - a->tracks.data()) + 1;
    return t;
}

uint32_t lengthOf(SimLibrary& lib, const std::vector<uint32_t>& tracks) {
    uint32_t total = 0;
    for (uint32_t id : tracks)
        if (const SimTrack* t = lib.findTrack(id)) total += t->lengthSeconds;
    return total;
}

SimPacket warning(const SimPacket& request, const std::string& text) {
    // A WARNING is still an ACK; its MESSAGE uses the same "two hex digits and a space" prefix
    // that makeError writes.
    return makeAck(request, "WARNING").add("MESSAGE", "01 " + text);
}

}  // namespace

std::optional<RequestKind> RcPlayout::classifyZone(const SimPacket& p) {
    // These words count as Playout whatever their parameters are; answer and its helpers check the
    // shape and reply with ERROR to shapes they don't serve.
    if (p.cmd == "PLAY" || p.cmd == "STOP" || p.cmd == "PAUSE" || p.cmd == "SELECT" || p.cmd == "STATUS")
        return RequestKind::Playout;
    // Unlike the server form, a zone's SEARCH only needs an ID tag at position 1, and its value
    // may be empty.
    if (p.cmd != "SEARCH" || p.params.size() < 2 || !p.tagAt(1, "ID")) return std::nullopt;
    if (emptyAt(p, 0, "TRACK") && (p.params.size() == 2 || (p.params.size() == 3 && emptyAt(p, 2, "FULL"))))
        return RequestKind::TrackDetails;
    if (emptyAt(p, 0, "MEDIA") && p.params.size() == 2) return RequestKind::AlbumDetails;
    return std::nullopt;
}

std::optional<RequestKind> RcPlayout::classifyServer(const SimPacket& p) {
    if (p.cmd != "SEARCH" || p.params.empty()) return std::nullopt;
    // The album id must parse as a decimal here, since the server has no current track to fall
    // back on.
    if (emptyAt(p, 0, "MEDIA") && p.params.size() == 2 && decimalAt(p, 1, "ID"))
        return RequestKind::AlbumDetails;
    if (emptyAt(p, 0, "COUNT") && emptyAt(p, 1, "TRACKDB") && p.tagAt(2, "CAT") &&
        (p.params[2].value == "ARTIST" || p.params[2].value == "GENRE"))
        return RequestKind::TrackCount;
    if (emptyAt(p, 0, "COMMIT") && decimalAt(p, 1, "TAG") && emptyAt(p, 2, "SPLIST") && p.tagAt(3, "NAME"))
        return RequestKind::TrackCommit;
    return std::nullopt;
}

bool RcPlayout::isZone(const std::string& name) {
    auto guard = core_.lock();
    for (const SimZone& z : core_.lib().zones)
        if (z.name == name) return true;
    return false;
}

uint32_t RcPlayout::currentTrack(const std::string& zone) {
    auto guard = core_.lock();
    for (const SimZone& z : core_.lib().zones)
        if (z.name == zone) return z.currentTrack();
    return 0;
}

void RcPlayout::takeUpdates(std::vector<SimPacket>* out) {
    // The updates are appended after whatever *out already holds, and the queue is cleared so each
    // update is handed out once.
    out->insert(out->end(), updates_.begin(), updates_.end());
    updates_.clear();
}

SimPacket RcPlayout::answer(const SimPacket& request) {
    auto guard = core_.lock();
    SimZone* z = nullptr;
    // The loop does not stop at the first match, so with duplicate names the last zone wins.
    for (SimZone& each : core_.lib().zones)
        if (each.name == request.dest) z = &each;
    if (!z) return makeError(request, kErrUnknownRequest, "Unknown destination");
    if (request.cmd == "PLAY") return play(request, *z);
    // STOP rewinds to 0, while PAUSE only acts on a playing zone. Both clear atEnd and report a
    // mode change even when PAUSE changed nothing.
    if (request.cmd == "STOP" || request.cmd == "PAUSE") {
        if (request.cmd == "STOP") {
            z->mode = "STOP";
            z->position = 0;
        } else if (z->mode == "PLAY") {
            z->mode = "PAUSE";
        }
        z->atEnd = false;
        changed(*z, kMode);
        return makeAck(request, "OK");
    }
    if (request.cmd == "SELECT") return select(request, *z);
    // The remaining words (STATUS) go to status, which rejects any shape it does not know.
    if (emptyAt(request, 0, "UPDATE")) return subscribe(request, *z);
    return status(request, *z);
}

// ---- PLAY: start, skip, level, flags

SimPacket RcPlayout::play(const SimPacket& request, SimZone& z) {
    // A bare PLAY resumes the current selection from its stored position.
    if (request.params.empty()) {
        if (z.tracks.empty()) return makeError(request, kErrNotFound, "Nothing selected");
        z.mode = "PLAY";
        z.atEnd = false;
        changed(z, kMode);
        return makeAck(request, "OK");
    }
    const SimPacket& p = request;
    int64_t n = 0;
    // SKIP moves within the current track in seconds, either relative or absolute. For example, at
    // 30 s, REL -40 asks for -10, which skipTo clamps to 0.
    if (emptyAt(p, 0, "SKIP") && p.params.size() == 2 && signedValue(p.params[1].value, &n) &&
        (p.tagAt(1, "REL") || p.tagAt(1, "ABS"))) {
        if (z.tracks.empty()) return makeError(p, kErrNotFound, "Nothing selected");
        skipTo(z, p.tagAt(1, "REL") ? z.position + n : n);
        changed(z, kMode);
        return makeAck(p, "OK").add("POS", formatHms(z.position));
    }
    if (emptyAt(p, 0, "FLAG") && p.params.size() == 2 && (p.tagAt(1, "RANDOM") || p.tagAt(1, "REPEAT"))) {
        const std::string& v = p.params[1].value;
        if (v != "ON" && v != "OFF") return makeError(p, kErrUnknownRequest, "Bad flag");
        (p.tagAt(1, "RANDOM") ? z.random : z.repeat) = v == "ON";
        changed(z, kFlags);
        return makeAck(p, "OK");
    }
    // LEVEL and BALANCE: a value, or empty followed by REL n; MUTE ON, OFF, or empty and TOGGLE.
    SimZone next = z;
    for (size_t i = 0; i < p.params.size(); ++i) {
        const SimParam& q = p.params[i];
        // An empty value followed by REL means the number sits in the next parameter and is added
        // to the current value.
        const bool rel = q.value.empty() && p.tagAt(i + 1, "REL");
        const std::string& text = rel ? p.params[i + 1].value : q.value;
        if (q.tag == "LEVEL" || q.tag == "BALANCE") {
            if (!signedValue(text, &n)) return makeError(p, kErrUnknownRequest, "Bad " + q.tag);
            int& field = q.tag == "LEVEL" ? next.level : next.balance;
            // For example, level 20 with LEVEL "" REL -30 gives -10, which clamps to 0. BALANCE
            // clamps to -100..100 instead.
            const int64_t v = rel ? field + n : n;
            field = static_cast<int>(q.tag == "LEVEL" ? std::clamp<int64_t>(v, 0, 100)
                                                      : std::clamp<int64_t>(v, -100, 100));
            // This also steps past the REL parameter just consumed.
            i += rel ? 1 : 0;
        } else if (q.tag == "MUTE" && q.value.empty() && emptyAt(p, i + 1, "TOGGLE")) {
            next.mute = !next.mute;
            ++i;
        } else if (q.tag == "MUTE" && (q.value == "ON" || q.value == "OFF")) {
            next.mute = q.value == "ON";
        } else {
            return makeError(p, kErrUnknownRequest, "Unknown request");
        }
    }
    // On a fixed zone, setting LEVEL or BALANCE to their present values still passes, and MUTE
    // alone is always allowed.
    if (z.fixed && (next.level != z.level || next.balance != z.balance))
        return makeError(p, kErrUnknownRequest, "Level is fixed");
    z = next;
    changed(z, kLevels);
    // The reply echoes all three values, whichever ones the request set.
    return makeAck(p, "OK")
        .add("PLAY")
        .add("LEVEL", std::to_string(z.level))
        .add("BALANCE", std::to_string(z.balance))
        .add("MUTE", onOff(z.mute));
}

void RcPlayout::skipTo(SimZone& z, int64_t seconds) {
    // An unknown track counts as 0 seconds long, so any target of 0 or more moves on to the next
    // track.
    const SimTrack* t = core_.lib().findTrack(z.currentTrack());
    const int64_t length = t ? t->lengthSeconds : 0;
    // For example, on a 300 s track, 299 stays on the track and 300 moves on. A negative target
    // below the length is clamped to 0.
    if (seconds < length) {
        z.position = static_cast<uint32_t>(std::max<int64_t>(seconds, 0));
        return;
    }
    // Past the end: the next track from its start, or the end of the selection.
    z.position = 0;
    // Only one track is stepped, however far past the end the target lies. On the last track the
    // zone stops with atEnd set and does not wrap, whatever the repeat flag says.
    if (z.current + 1 < z.tracks.size()) {
        ++z.current;
    } else {
        z.mode = "STOP";
        z.atEnd = true;
    }
}

// ---- SELECT

SimPacket RcPlayout::select(const SimPacket& request, SimZone& z) {
    const SimPacket& p = request;
    if (p.tagAt(0, "TRACK")) return selectTrack(p, z);
    if (p.tagAt(0, "SOURCE")) return selectSource(p, z);
    if (p.tagAt(0, "MEDIA") && (p.tagAt(1, "NUM") || p.tagAt(1, "SKIP"))) return selectMedia(p, z);
    // ID first puts the id at 0, and an empty MEDIA or SPLIST first puts it at 1. Anything else
    // yields 2, which the next check rejects.
    const size_t idAt = p.tagAt(0, "ID") ? 0 : (emptyAt(p, 0, "MEDIA") || emptyAt(p, 0, "SPLIST")) ? 1 : 2;
    uint32_t id = 0, track = 0;
    if (idAt > 1 || !p.tagAt(idAt, "ID") || !parseDecimal(p.params[idAt].value, &id))
        return makeError(p, kErrUnknownRequest, "Unknown request");
    // The optional TRACK and NUM pair follows the id. A missing pair and NUM 0 both select the
    // first track.
    if (emptyAt(p, idAt + 1, "TRACK") &&
        (!p.tagAt(idAt + 2, "NUM") || !parseDecimal(p.params[idAt + 2].value, &track)))
        return makeError(p, kErrUnknownRequest, "Bad TRACK");
    // Whether the id is a playlist or an album is decided by its top byte matching
    // kPlaylistIdBase's, not by the MEDIA or SPLIST tag of the request.
    const char* container = id >> 24 == (kPlaylistIdBase >> 24) ? "SPLIST" : "MEDIA";
    if (!choose(z, container, id, track == 0 ? 0 : track - 1))
        return makeError(p, kErrNotFound, "No such selection");
    // PLAY may appear anywhere among the parameters.
    return selected(p, z, has(p, "PLAY"));
}

// Sets the selection only; callers decide whether to play and call changed themselves.
bool RcPlayout::choose(SimZone& z, const std::string& container, uint32_t id, size_t track) {
    std::vector<uint32_t> tracks;
    SimLibrary& lib = core_.lib();
    if (container == "MEDIA") {
        const SimAlbum* a = lib.findAlbum(id);
        if (!a) return false;
        for (const SimTrack& t : a->tracks) tracks.push_back(t.id);
    } else {
        const SimPlaylist* pl = lib.findPlaylist(id);
        if (!pl) return false;
        tracks = pl->trackIds;
    }
    // A track index must lie inside the container, but an empty container is accepted and selected
    // with no tracks.
    if (track >= tracks.size() && !tracks.empty()) return false;
    z.container = container;
    z.containerId = id;
    z.tracks = tracks;
    z.current = track;
    z.position = 0;
    z.atEnd = false;
    z.source = "TRACKDB";
    return true;
}

// The reply to a selection of a container, and its updates; plays when asked.
SimPacket RcPlayout::selected(const SimPacket& request, SimZone& z, bool play) {
    // A selection without tracks never switches to PLAY.
    if (play && !z.tracks.empty()) z.mode = "PLAY";
    changed(z, kMode | kSource);
    uint32_t orig = 0;
    SimAlbum* album = nullptr;
    // orig stays 0 when the current track is not in the library.
    trackOf(core_.lib(), z.currentTrack(), &album, &orig);
    return makeAck(request, "OK")
        .add("ID", std::to_string(z.containerId))
        .add("NUM", std::to_string(z.tracks.empty() ? 0 : z.current + 1))
        .add("ORIG", std::to_string(orig))
        .add("TOTAL", std::to_string(z.tracks.size()))
        .add("LEN", formatHms(lengthOf(core_.lib(), z.tracks)))
        .add("TYPE", z.container);
}

SimPacket RcPlayout::selectTrack(const SimPacket& p, SimZone& z) {
    int64_t n = 0;
    if (p.params.size() != 2 || !(p.tagAt(1, "NUM") || p.tagAt(1, "SKIP")) ||
        !signedValue(p.params[1].value, &n))
        return makeError(p, kErrUnknownRequest, "Unknown request");
    // NUM is absolute; SKIP is relative to the current 1-based number. For example, at index 2
    // (number 3), SKIP -1 gives want 2.
    const int64_t want = p.tagAt(1, "NUM") ? n : static_cast<int64_t>(z.current) + 1 + n;  // 1-based
    // Out-of-range numbers, NUM 0 included, leave the zone unchanged and report its current NUM
    // and TOTAL in a WARNING.
    if (want < 1 || want > static_cast<int64_t>(z.tracks.size()))
        return warning(p, "No such track")
            .add("NUM", std::to_string(z.tracks.empty() ? 0 : z.current + 1))
            .add("TOTAL", std::to_string(z.tracks.size()));
    z.current = static_cast<size_t>(want - 1);
    z.position = 0;
    z.atEnd = false;
    changed(z, kMode);
    SimAlbum* album = nullptr;
    uint32_t orig = 0;
    const SimTrack* t = trackOf(core_.lib(), z.currentTrack(), &album, &orig);
    return makeAck(p, "OK")
        .add("ID", std::to_string(z.currentTrack()))
        .add("ORIG", std::to_string(orig))
        .add("NUM", std::to_string(want))
        .add("TOTAL", std::to_string(z.tracks.size()))
        .add("LEN", formatHms(t ? t->lengthSeconds : 0))
        .add("COMPR", std::to_string(t ? t->format : 0));
}

SimPacket RcPlayout::selectMedia(const SimPacket& p, SimZone& z) {
    int64_t n = 0;
    // select only routes here when parameter 1 is NUM or SKIP, so that parameter exists.
    if (!signedValue(p.params[1].value, &n)) return makeError(p, kErrUnknownRequest, "Bad number");
    const std::vector<SimAlbum>& albums = core_.lib().albums;
    int64_t at = 0;  // 1-based position of the album selected now, 0 for none
    // at is the place in the library's album list of the selected album; a playlist selection or
    // no selection leaves it at 0.
    for (size_t i = 0; i < albums.size(); ++i)
        if (z.container == "MEDIA" && albums[i].id == z.containerId) at = static_cast<int64_t>(i) + 1;
    const int64_t total = static_cast<int64_t>(albums.size());
    int64_t want = p.tagAt(1, "NUM") ? n : at + n;
    // WRAP folds any number into 1..total. With 5 albums, 7 becomes ((6 % 5) + 5) % 5 + 1 = 2, and
    // 0 becomes 5.
    if (has(p, "WRAP") && total > 0) want = ((want - 1) % total + total) % total + 1;
    // With 5 albums, want 6 reports PREV 5 and NEXT 0, while want 0 reports PREV 0 and NEXT 1.
    if (want < 1 || want > total)
        return warning(p, "No such album")
            .add("PREV", std::to_string(std::clamp<int64_t>(want - 1, 0, total)))
            .add("NEXT", std::to_string(want + 1 <= total ? std::max<int64_t>(want + 1, 1) : 0));
    // The album comes straight from the library's list and starts at its first track.
    choose(z, "MEDIA", albums[static_cast<size_t>(want - 1)].id, 0);
    if (has(p, "PLAY") && !z.tracks.empty()) z.mode = "PLAY";
    changed(z, kMode | kSource);
    return makeAck(p, "OK")
        .add("ID", std::to_string(z.containerId))
        .add("NUM", std::to_string(want))
        .add("TOTAL", std::to_string(total));
}

SimPacket RcPlayout::selectSource(const SimPacket& p, SimZone& z) {
    const std::string& source = p.params[0].value;
    const size_t infoAt = find(p, "INFO");
    // INFO is optional and reads as empty when absent.
    const std::string info = infoAt == std::string::npos ? std::string() : p.params[infoAt].value;
    // NONE clears the whole selection and stops the zone.
    if (source == "NONE") {
        z.mode = "STOP";
        z.atEnd = false;
        z.container.clear();
        z.containerId = 0;
        z.tracks.clear();
        z.current = 0;
        z.position = 0;
        z.source = "NONE";
        z.info = info;
        changed(z, kMode | kSource);
        return makeAck(p, "OK").add("SOURCE", "NONE").add("INFO", info);
    }
    // Apart from NONE, only TRACKDB is served.
    if (source != "TRACKDB") return makeError(p, kErrNotFound, "No such source");
    const size_t media = find(p, "MEDIA"), track = find(p, "TRACK");
    // Without MEDIA ID, the zone's current container id is reused and looked up as an album.
    // Without TRACK NUM, the first track is used, and NUM 0 means the same.
    uint32_t id = z.containerId, num = 1;
    if (media != std::string::npos &&
        (!p.tagAt(media + 1, "ID") || !parseDecimal(p.params[media + 1].value, &id)))
        return makeError(p, kErrUnknownRequest, "Bad MEDIA");
    if (track != std::string::npos &&
        (!p.tagAt(track + 1, "NUM") || !parseDecimal(p.params[track + 1].value, &num)))
        return makeError(p, kErrUnknownRequest, "Bad TRACK");
    if (!choose(z, "MEDIA", id, num == 0 ? 0 : num - 1)) return makeError(p, kErrNotFound, "No such album");
    z.info = info;
    // Unlike selected, PLAY here sets the mode even when the album has no tracks.
    if (has(p, "PLAY")) z.mode = "PLAY";
    changed(z, kMode | kSource);
    SimAlbum* album = nullptr;
    uint32_t orig = 0;
    trackOf(core_.lib(), z.currentTrack(), &album, &orig);
    return makeAck(p, "OK")
        .add("SOURCE", "TRACKDB")
        .add("INFO", info)
        .add("MEDIA")
        .add("ID", std::to_string(id))
        .add("TRACK")
        .add("NUM", std::to_string(z.current + 1))
        .add("ORIG", std::to_string(orig));
}

// ---- STATUS

SimPacket RcPlayout::status(const SimPacket& p, SimZone& z) {
    SimPacket ok = makeAck(p, "OK");
    const size_t n = p.params.size();
    if (n == 1 && emptyAt(p, 0, "MODE")) {
        ok.add("MODE", z.mode);
        // DONE appears only while the zone is still stopped at the end that skipTo reached; any
        // later stop, pause, play or selection clears atEnd.
        if (z.atEnd && z.mode == "STOP") ok.add("DONE");
        return ok;
    }
    // Positions are whole seconds, so MSECS is always 0.
    if (n == 1 && emptyAt(p, 0, "POS")) return ok.add("POS", formatHms(z.position)).add("MSECS", "0");
    if (n == 1 && emptyAt(p, 0, "SOURCE")) return ok.add("SOURCE", z.source).add("INFO", z.info);
    if (n == 2 && emptyAt(p, 0, "PLAY") && emptyAt(p, 1, "FLAG"))
        return ok.add("PLAY").add("FLAG").add("RANDOM", onOff(z.random)).add("REPEAT", onOff(z.repeat));
    if (n == 2 && emptyAt(p, 0, "PLAY") && emptyAt(p, 1, "LEVEL"))
        return ok.add("PLAY")
            .add("LEVEL", std::to_string(z.level))
            .add("BALANCE", std::to_string(z.balance))
            .add("MUTE", onOff(z.mute))
            .add("FIXED", z.fixed ? "YES" : "NO");
    if (n == 1 && emptyAt(p, 0, "UNDERRUN")) {
        // Each group answers with zero counters.
        for (const char* group : {"UNDERRUN", "DROP", "TIME"})
            ok.add(group).add("TOTAL", "0").add("TRACK", "0");
        return ok;
    }
    // TRACK and PLAY need a selection whose current track is in the library; the other shapes
    // above answer without one.
    const bool trackStatus = n == 1 && emptyAt(p, 0, "TRACK"), playStatus = n == 1 && emptyAt(p, 0, "PLAY");
    if (!trackStatus && !playStatus) return makeError(p, kErrUnknownRequest, "Unknown request");
    if (z.tracks.empty()) return makeError(p, kErrNotFound, "Nothing selected");
    SimLibrary& lib = core_.lib();
    SimAlbum* album = nullptr;
    uint32_t orig = 0;
    const SimTrack* t = trackOf(lib, z.currentTrack(), &album, &orig);
    if (!t) return makeError(p, kErrNotFound, "No such track");
    if (trackStatus)
        return ok.add("ID", std::to_string(t->id))
            .add("NUM", std::to_string(z.current + 1))
            .add("ORIG", std::to_string(orig))
            .add("LEN", formatHms(t->lengthSeconds))
            .add("NAME", t->name)
            .add("ARTIST", album->artist);
    std::string name = album->title, artist = album->artist;
    // For a playlist, NAME is the playlist's name and ARTIST is empty. If the playlist is not
    // found, the current track's album title stays.
    if (z.container == "SPLIST") {
        artist.clear();
        if (const SimPlaylist* pl = lib.findPlaylist(z.containerId)) name = pl->name;
    }
    return ok.add("PLAY")
        .add("TYPE", z.container)
        .add("ID", std::to_string(z.containerId))
        .add("TOTAL", std::to_string(z.tracks.size()))
        .add("LEN", formatHms(lengthOf(lib, z.tracks)))
        .add("NAME", name)
        .add("ARTIST", artist);
}

SimPacket RcPlayout::subscribe(const SimPacket& p, SimZone& z) {
    // UPDATE, then EVERY n TRACK x MODE x | SOURCE x | PLAY FLAG x | PLAY LEVEL x | UNDERRUN x.
    const SimParam& last = p.params.back();
    if (last.value != "ON" && last.value != "OFF") return makeError(p, kErrUnknownRequest, "Bad switch");
    unsigned bit = 0;
    if (last.tag == "MODE" && p.tagAt(1, "EVERY"))
        bit = kMode;
    else if (last.tag == "SOURCE" && p.params.size() == 2)
        bit = kSource;
    else if (last.tag == "FLAG" && emptyAt(p, 1, "PLAY"))
        bit = kFlags;
    else if (last.tag == "LEVEL" && emptyAt(p, 1, "PLAY"))
        bit = kLevels;
    else if (last.tag != "UNDERRUN")
        return makeError(p, kErrUnknownRequest, "Unknown request");
    // A zone without an entry gets one with no bits set.
    unsigned& bits = subscriptions_[z.name];
    // For example, bits 5 (MODE and FLAGS) switched OFF for FLAGS become 1.
    bits = last.value == "ON" ? bits | bit : bits & ~bit;
    // One subscriber per connection: the latest subscriber's name receives the updates of every
    // zone.
    subscriber_ = p.source;
    return makeAck(p, "OK");
}

// ---- updates

SimPacket RcPlayout::update(const std::string& source) const {
    // The update names the zone as its source rather than "server".
    SimPacket u = makeUpdate(subscriber_);
    u.source = source;
    return u;
}

void RcPlayout::changed(const SimZone& z, unsigned what) {
    auto sub = subscriptions_.find(z.name);
    // Only the changes both reported and subscribed produce updates. For example, subscribed
    // MODE|LEVELS (9) with what MODE|SOURCE (3) leaves 1, so one mode update is queued.
    const unsigned bits = sub == subscriptions_.end() ? 0 : sub->second & what;
    if (bits & kMode) {
        SimPacket u = update(z.name);
        u.add("MODE", z.mode)
            .add("ID", std::to_string(z.currentTrack()))
            .add("POS", formatHms(z.position))
            .add("MSECS", "0");
        SimAlbum* album = nullptr;
        uint32_t orig = 0;
        // NUM and ORIG are added only when the current track is in the library.
        if (trackOf(core_.lib(), z.currentTrack(), &album, &orig))
            u.add("NUM", std::to_string(z.current + 1)).add("ORIG", std::to_string(orig));
        if (z.atEnd && z.mode == "STOP") u.add("DONE");
        updates_.push_back(u);
    }
    if (bits & kSource) {
        SimPacket u = update(z.name);
        u.add("SOURCE", z.source).add("INFO", z.info);
        if (!z.container.empty()) u.add(z.container).add("ID", std::to_string(z.containerId));
        updates_.push_back(u);
    }
    if (bits & kFlags)
        updates_.push_back(update(z.name)
                               .add("PLAY")
                               .add("FLAG")
                               .add("RANDOM", onOff(z.random))
                               .add("REPEAT", onOff(z.repeat)));
    if (bits & kLevels)
        updates_.push_back(update(z.name)
                               .add("PLAY")
                               .add("LEVEL", std::to_string(z.level))
                               .add("BALANCE", std::to_string(z.balance))
                               .add("MUTE", onOff(z.mute))
                               .add("FIXED", z.fixed ? "YES" : "NO"));
}

// ---- the track database: album details, counts and commits

SimPacket RcPlayout::albumDetails(const SimPacket& request) {
    uint32_t id = decimalValue(request, 1);
    // currentTrack takes the core lock itself, so it is called before this method takes it.
    // Requests to "server" have no current track.
    const uint32_t zoneTrack = request.dest == "server" ? 0 : currentTrack(request.dest);
    auto guard = core_.lock();
    SimLibrary& lib = core_.lib();
    // An id of 0 on a zone request means the album of that zone's current track.
    if (id == 0 && zoneTrack != 0) {
        SimAlbum* album = nullptr;
        if (lib.findTrack(zoneTrack, &album)) id = album->id;
    }
    const SimAlbum* a = lib.findAlbum(id);
    if (!a) return makeError(request, kErrNotFound, "No such album");
    std::vector<uint32_t> tracks;
    for (const SimTrack& t : a->tracks) tracks.push_back(t.id);
    return makeAck(request, "OK")
        .add("MEDIA")
        .add("ID", std::to_string(a->id))
        .add("TYPE", "CD")
        .add("TOTAL", std::to_string(a->tracks.size()))
        .add("LEN", formatHms(lengthOf(lib, tracks)))
        .add("NAME", a->title)
        .add("ARTIST", a->artist)
        .add("GENRE", a->genre);
}

SimPacket RcPlayout::count(const SimPacket& request) {
    const bool byArtist = request.params[2].value == "ARTIST";
    const size_t likeAt = find(request, "LIKE");
    const std::string like = likeAt == std::string::npos ? std::string() : request.params[likeAt].value;
    const bool matchCase = has(request, "CASE");
    std::vector<uint32_t> tracks;
    {
        auto guard = core_.lock();
        for (const SimAlbum& a : core_.lib().albums) {
            const std::string& value = byArtist ? a.artist : a.genre;
            // LIKE compares the whole value, ignoring case unless CASE is present. An empty or
            // absent LIKE counts every album.
            if (!like.empty() && (matchCase ? value != like : lower(value) != lower(like))) continue;
            for (const SimTrack& t : a.tracks) tracks.push_back(t.id);
        }
    }
    // Tags start at 1 and grow with each count, and are never removed here, so a tag can be
    // committed more than once.
    const int tag = ++lastTag_;
    const size_t n = tracks.size();
    tags_[tag] = std::move(tracks);
    return makeAck(request, "OK").add("COUNT", std::to_string(n)).add("TAG", std::to_string(tag));
}

SimPacket RcPlayout::commit(const SimPacket& request, bool* committed) {
    *committed = false;
    // The tag is parameter 1, and the playlist name is parameter 3, as classifyServer checks.
    auto found = tags_.find(static_cast<int>(decimalValue(request, 1)));
    if (found == tags_.end()) return makeError(request, kErrNotFound, "No such tag");
    const std::string& name = request.params[3].value;
    auto guard = core_.lock();
    SimLibrary& lib = core_.lib();
    auto pl = std::find_if(lib.playlists.begin(), lib.playlists.end(),
                           [&](const SimPlaylist& l) { return l.name == name; });
    uint32_t id = 0;
    // A new name creates a playlist. An existing name keeps its playlist's id and has its tracks
    // replaced, using the first playlist with that name.
    if (pl == lib.playlists.end()) {
        id = lib.createPlaylist(name, found->second);
    } else {  // a playlist of that name is replaced
        pl->trackIds = found->second;
        id = pl->id;
    }
    *committed = true;
    return makeAck(request, "OK").add("ID", std::to_string(id));
}

}  // namespace orvosim
