/*
 * Serves one remote-control connection: run reads chunks from the stream, the framer cuts them
 * into lines, rcParse turns each line into a packet, and handle answers it. respond records the
 * request, checks its destination and kind, applies any fault rule, and sends one reply through
 * send. The helpers that answer a request may append updates to updates_, and notify sends them
 * after the reply together with the updates the services collect. A false result from any step
 * ends run and so the connection.
 */
#include "RcSession.h"

#include "RcFramer.h"
#include "RcPager.h"
#include "RcRequests.h"
#include "RcWire.h"
#include "SimCdDrives.h"

namespace orvosim {
namespace {

TranscriptEntry record(const SimPacket& p) {
    TranscriptEntry e;
    e.channel = Channel::RemoteControl;
    e.word = p.cmd;
    for (const SimParam& param : p.params) e.fields.emplace_back(param.tag, param.value);
    return e;
}

}  // namespace

void RcSession::run() {
    RcFramer framer(kRcMaxPacket);
    std::vector<std::string> lines;
    char buffer[4096];
    for (;;) {
        // A read of zero or less (peer closed, error, or server stopping) ends the session.
        ssize_t got = stream_.readSome(buffer, sizeof buffer);
        if (got <= 0) return;
        lines.clear();
        // Lines are cleared first so that each chunk yields only the lines it completed; a partial
        // line stays inside the framer until a later chunk ends it.
        framer.feed(buffer, static_cast<size_t>(got), &lines);
        for (const std::string& line : lines) {
            SimPacket request;
            if (!rcParse(line, &request)) {
                // A line that fails to parse is kept in the transcript with its raw text and gets
                // no reply; the connection stays open.
                core_.transcript().add({Channel::RemoteControl, "<undecodable>", {{"text", line}}});
                continue;
            }
            if (!handle(request)) return;
        }
    }
}

bool RcSession::handle(const SimPacket& request) {
    // The reply goes out before the updates the request caused; when the reply fails, the updates
    // are not sent.
    return respond(request) && notify();
}

bool RcSession::notify() {
    cd_.afterRequest(&updates_);
    playout_.takeUpdates(&updates_);
    online_.takeUpdates(&updates_);
    browse_.takeUpdates(&updates_);
    std::vector<SimPacket> updates;
    // Swapping empties updates_ before sending, so the next request starts with no leftover
    // updates even when a send fails partway.
    updates.swap(updates_);
    for (const SimPacket& u : updates) {
        std::string text;
        // An update that cannot be encoded is skipped without ending the connection; only a failed
        // send returns false.
        if (rcEncode(u, core_.options().checksumBytes, &text) && !stream_.sendAll(text)) return false;
    }
    return true;
}

bool RcSession::respond(const SimPacket& request) {
    // Recorded before any check, so unknown, faulted and unanswered requests all appear in the
    // transcript.
    core_.transcript().add(record(request));
    std::optional<RequestKind> kind = classify(request);
    // The destination is checked before the kind: a request to an unknown destination gets
    // "Unknown destination" even when its command is also unknown.
    if (request.dest != "server" && !playout_.isZone(request.dest) && !RcCdService::servesZone(request))
        return send(request, makeError(request, kErrUnknownRequest, "Unknown destination"));
    if (!kind) return send(request, makeError(request, kErrUnknownRequest, "Unknown request"));
    std::optional<FaultRule> fault = core_.fault(*kind);
    if (!fault) return send(request, answer(request, *kind));
    switch (fault->action) {
        case FaultAction::NoReply:
            return true;
        case FaultAction::Late:
            // The reply is delayed by pausing the stream; a failed pause ends the connection
            // without a reply.
            return stream_.pause(static_cast<int>(fault->lateMs)) && send(request, answer(request, *kind));
        case FaultAction::Error:
            return send(request, makeError(request, core_.options().errorNumber, core_.options().errorText));
        case FaultAction::Malformed: {
            // A well-formed OK acknowledgement with an extra BOGUS parameter, so the client
            // receives a reply whose content it does not expect.
            SimPacket bad = makeAck(request, "OK");
            bad.add("BOGUS", "1");
            return send(request, bad);
        }
        case FaultAction::Cut: {
            std::string text;
            if (rcEncode(answer(request, *kind), core_.options().checksumBytes, &text))
                stream_.sendAll(text.substr(0, fault->atByte));
            return false;
        }
        case FaultAction::Hang:
            stream_.holdUntilStopped();
            return false;
        default:  // Drop; the transfer actions are refused for these kinds by FaultPlan::add
            return false;
    }
}

SimPacket RcSession::answer(const SimPacket& request, RequestKind kind) {
    // CD and browse kinds are handed over first; the CD service may also queue updates for notify.
    if (RcCdService::serves(kind)) return cd_.answer(request, kind, &updates_);
    if (RcBrowse::serves(kind)) return browse_.answer(request, kind);
    SimPacket ok = makeAck(request, "OK");
    switch (kind) {
        case RequestKind::Who: {
            ok.add("DESTINATION", "server");
            // The lock is held while the zone list is read; every zone name follows the "server"
            // destination as its own DESTINATION parameter.
            auto guard = core_.lock();
            for (const SimZone& z : core_.lib().zones) ok.add("DESTINATION", z.name);
            return ok;
        }
        case RequestKind::Drives: {
            auto guard = core_.lock();
            return ok.add("DRIVES").add("CD", std::to_string(core_.lib().cdDrives));
        }
        case RequestKind::Version: {
            auto guard = core_.lock();
            return ok.add("SUPPORT", core_.lib().protocolVersion);
        }
        case RequestKind::PowerPoll:
            return ok.add("POWER").add("MODE", core_.pollPower());
        case RequestKind::PowerSet:
            core_.setPower(request.params[1].value);
            return ok;
        case RequestKind::ConfigRead:
            return configRead(request);
        case RequestKind::AlbumTracks:
            return albumTracks(request);
        case RequestKind::TrackDetails:
            return trackDetails(request);
        case RequestKind::Playout:
            return playout_.answer(request);
        case RequestKind::AlbumDetails:
            return playout_.albumDetails(request);
        case RequestKind::TrackCount:
            return playout_.count(request);
        case RequestKind::TrackCommit: {
            bool committed = false;
            SimPacket reply = playout_.commit(request, &committed);
            // A commit that took effect tells the browse service that playlists changed; a refused
            // commit leaves them alone.
            if (committed) browse_.playlistsChanged();
            return reply;
        }
        case RequestKind::Online:
        case RequestKind::Lookup:
            return online_.answer(request);
        case RequestKind::AlterAlbum:
            return alterAlbum(request);
        default:
            // Every kind not listed above reaches remove, which handles album and track deletion.
            return remove(request, kind);
    }
}

SimPacket RcSession::configRead(const SimPacket& request) {
    const std::string& category = request.params[0].value;
    const std::string& item = request.params[1].value;
    std::string value;
    {
        auto guard = core_.lock();
        if (category == "Information" && item == "OrvoSoftwareVersion")
            value = core_.lib().softwareVersion;
        else if (category == "Information" && item == "SerialNumber")
            value = core_.lib().serialNumber;
        else if (!RcCdService::encodingSetting(core_.lib(), request, &value))
            return makeError(request, kErrNotFound, "Unknown configuration item");
    }
    return makeAck(request, "OK").add("CONFIG").add("READ", category).add("ITEM", item).add("HAS", value);
}

SimPacket RcSession::albumTracks(const SimPacket& request) {
    uint32_t albumId = decimalValue(request, 1), from = decimalValue(request, 3),
             wanted = decimalValue(request, 4);
    // A sixth parameter asks trackListPage to mark tracks without media; its value is not read.
    bool markNone = request.params.size() == 6;
    // FROM and FOR both count from 1, so zero in either is refused before the library is locked.
    if (from == 0 || wanted == 0) return makeError(request, kErrUnknownRequest, "Bad FROM or FOR");
    std::vector<SimTrack> tracks;
    {
        auto guard = core_.lock();
        const SimAlbum* album = core_.lib().findAlbum(albumId);
        if (!album) return makeError(request, kErrNotFound, "No such album");
        // The tracks are copied while the lock is held, so the page is built after the lock is
        // released.
        for (const SimTrack& t : album->tracks)
            tracks.push_back({t.id, t.name, t.format, t.lengthSeconds, t.hasMedia, {}});
    }
    return trackListPage(request, "MEDIA", albumId, tracks, from, wanted, markNone);
}

SimPacket RcSession::trackDetails(const SimPacket& request) {
    uint32_t id = decimalValue(request, 1);
    // Id 0 sent to a zone means the track that zone is playing; sent to "server" it stays 0 and
    // finds no track.
    if (id == 0 && request.dest != "server") id = playout_.currentTrack(request.dest);  // the zone's track
    // A third parameter asks for the album details that follow the media id.
    bool full = request.params.size() == 3;
    SimPacket reply = makeAck(request, "OK");
    auto guard = core_.lock();
    SimAlbum* album = nullptr;
    const SimTrack* t = core_.lib().findTrack(id, &album);
    if (!t) return makeError(request, kErrNotFound, "No such track");
    reply.add("ID", std::to_string(t->id))
        .add("TYPE", t->format == 2 ? "WAV" : "MP3")
        .add("LEN", formatHms(t->lengthSeconds))
        .add("COMPR", std::to_string(t->format))
        .add("NAME", t->name)
        .add("ARTIST", album->artist)
        .add("MEDIA")
        .add("ID", std::to_string(album->id));
    if (!full) return reply;
    uint32_t albumLength = 0, position = 0;
    // The album length sums all its tracks and position is 1-based: for tracks of 181 and 182
    // seconds, asking for the second gives LEN of 363 seconds and NUM 2.
    for (size_t i = 0; i < album->tracks.size(); ++i) {
        albumLength += album->tracks[i].lengthSeconds;
        if (album->tracks[i].id == id) position = static_cast<uint32_t>(i + 1);
    }
    return reply.add("LEN", formatHms(albumLength))
        .add("NUM", std::to_string(position))
        .add("TOTAL", std::to_string(album->tracks.size()))
        .add("NAME", album->title)
        .add("ARTIST", album->artist)
        .add("GENRE", album->genre);
}

SimPacket RcSession::remove(const SimPacket& request, RequestKind kind) {
    uint32_t id = decimalValue(request, 1);
    auto guard = core_.lock();
    SimAlbum* album = nullptr;
    // The album of a track is found before the track is deleted, because afterwards the lookup
    // would find nothing.
    if (kind == RequestKind::DeleteTrack) core_.lib().findTrack(id, &album);
    // For an album deletion, or a track with no album, the request id itself is used as the album
    // id.
    const uint32_t albumId = album ? album->id : id;
    bool done = kind == RequestKind::DeleteAlbum ? core_.lib().deleteAlbum(id) : core_.lib().deleteTrack(id);
    if (!done)
        return makeError(request, kErrNotFound,
                         kind == RequestKind::DeleteAlbum ? "No such album" : "No such track");
    // The CD service learns of the change only after a deletion succeeds; the track id passed is 0
    // for an album deletion.
    cd_.trackDbChanged("DELETE", albumId, kind == RequestKind::DeleteTrack ? id : 0, &updates_);
    cd_.albumDeletedFrom(albumId, &updates_);
    if (kind == RequestKind::DeleteAlbum) browse_.albumsChanged();
    return makeAck(request, "OK");
}

std::optional<RequestKind> RcSession::classify(const SimPacket& request) {
    if (request.dest != "server")
        return RcCdService::servesZone(request) ? classifyRc(request) : RcPlayout::classifyZone(request);
    // At "server" the classifiers are tried in this order and the first match wins, so an earlier
    // one hides a later one's reading of the same command.
    if (std::optional<RequestKind> kind = classifyRc(request)) return kind;
    if (std::optional<RequestKind> kind = RcOnline::classify(request)) return kind;
    if (std::optional<RequestKind> kind = RcBrowse::classify(request)) return kind;
    return RcPlayout::classifyServer(request);
}

SimPacket RcSession::alterAlbum(const SimPacket& request) {
    uint32_t id = decimalValue(request, 1);
    auto guard = core_.lock();
    SimAlbum* album = core_.lib().findAlbum(id);
    if (!album) return makeError(request, kErrNotFound, "No such album");
    // Parameters from the third on are edits: NAME sets the title, ARTIST the artist, and any
    // other tag the genre.
    for (size_t i = 2; i < request.params.size(); ++i) {
        const SimParam& p = request.params[i];
        std::string& field = p.tag == "NAME"     ? album->title
                             : p.tag == "ARTIST" ? album->artist
                                                 : album->genre;
        field = p.value;
    }
    // Any drive holding this album counts as looked up after an edit, just as after an online
    // lookup.
    markLookedUp(core_.lib(), id);
    cd_.trackDbChanged("ALTER", id, 0, &updates_);
    browse_.albumsChanged();
    return makeAck(request, "OK");
}

bool RcSession::send(const SimPacket& request, const SimPacket& reply) {
    std::string text;
    // The reply must fit a receiver with both checksum bytes, 1022 text bytes, whatever checksum
    // setting this server uses.
    if (rcTextLength(reply) > kRcReplyTextLimit || !rcEncode(reply, core_.options().checksumBytes, &text)) {
        // A reply that a receiver could not take (an overlong name, say) becomes an error.
        SimPacket error = makeError(request, kErrTooLong, "Reply too long");
        // When even the short error cannot be encoded, the request's own addressing is unusable;
        // nothing is sent and the connection stays open.
        if (!rcEncode(error, core_.options().checksumBytes, &text)) return true;  // unaddressable sender
    }
    return stream_.sendAll(text);
}

}  // namespace orvosim
