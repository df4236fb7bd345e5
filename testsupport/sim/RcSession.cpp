#include "RcSession.h"

#include "RcFramer.h"
#include "RcPager.h"
#include "RcRequests.h"
#include "RcWire.h"

namespace orvosim {
namespace {

TranscriptEntry record(const SimPacket& p) {
    TranscriptEntry e;
    e.channel = Channel::RemoteControl;
    e.word = p.cmd;
    for (const SimParam& param : p.params) e.fields.emplace_back(param.tag, param.value);
    return e;
}

// A value of a parameter known to hold a decimal (checked when the request was classified).
uint32_t decimal(const SimPacket& p, size_t i) {
    uint32_t v = 0;
    parseDecimal(p.params[i].value, &v);
    return v;
}

// The value of the optional parameter tag after the fixed ones, when it holds a non-zero decimal.
bool optionalDecimal(const SimPacket& p, const char* tag, uint32_t* out) {
    for (size_t i = 3; i < p.params.size(); ++i) {
        if (p.params[i].tag == tag) return parseDecimal(p.params[i].value, out) && *out != 0;
    }
    return true;
}

}  // namespace

void RcSession::run() {
    RcFramer framer(kRcMaxPacket);
    std::vector<std::string> lines;
    char buffer[4096];
    for (;;) {
        ssize_t got = stream_.readSome(buffer, sizeof buffer);
        if (got <= 0) return;
        lines.clear();
        framer.feed(buffer, static_cast<size_t>(got), &lines);
        for (const std::string& line : lines) {
            SimPacket request;
            if (!rcParse(line, &request)) {
                core_.transcript().add({Channel::RemoteControl, "<undecodable>", {{"text", line}}});
                continue;
            }
            if (!handle(request)) return;
        }
    }
}

bool RcSession::handle(const SimPacket& request) {
    return respond(request) && notify();
}

bool RcSession::notify() {
    cd_.afterRequest(&updates_);
    playout_.takeUpdates(&updates_);
    online_.takeUpdates(&updates_);
    std::vector<SimPacket> updates;
    updates.swap(updates_);
    for (const SimPacket& u : updates) {
        std::string text;
        if (rcEncode(u, core_.options().checksumBytes, &text) && !stream_.sendAll(text)) return false;
    }
    return true;
}

bool RcSession::respond(const SimPacket& request) {
    core_.transcript().add(record(request));
    std::optional<RequestKind> kind = classify(request);
    if (request.dest != "server" && !playout_.isZone(request.dest) && !RcCdService::servesZone(request))
        return send(request, makeError(request, kErrUnknownRequest, "Unknown destination"));
    if (!kind) return send(request, makeError(request, kErrUnknownRequest, "Unknown request"));
    std::optional<FaultRule> fault = core_.fault(*kind);
    if (!fault) return send(request, answer(request, *kind));
    switch (fault->action) {
        case FaultAction::NoReply:
            return true;
        case FaultAction::Late:
            return stream_.pause(static_cast<int>(fault->lateMs)) && send(request, answer(request, *kind));
        case FaultAction::Error:
            return send(request, makeError(request, core_.options().errorNumber, core_.options().errorText));
        case FaultAction::Malformed: {
            SimPacket bad = makeAck(request, "OK");
            bad.add("BOGUS", "1");
            return send(request, bad);
        }
        default:  // Drop; the transfer actions are refused for these kinds by FaultPlan::add
            return false;
    }
}

SimPacket RcSession::answer(const SimPacket& request, RequestKind kind) {
    if (RcCdService::serves(kind)) return cd_.answer(request, kind, &updates_);
    SimPacket ok = makeAck(request, "OK");
    switch (kind) {
        case RequestKind::Who: {
            ok.add("DESTINATION", "server");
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
        case RequestKind::CacheOpen:
            return cacheOpen(request);
        case RequestKind::CacheList:
            return cacheList(request);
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
        case RequestKind::TrackCommit:
            return playout_.commit(request);
        case RequestKind::Online:
        case RequestKind::Lookup:
            return online_.answer(request);
        case RequestKind::AlterAlbum:
            return alterAlbum(request);
        default:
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

SimPacket RcSession::cacheOpen(const SimPacket& request) {
    const std::string& list = request.params[1].value;
    if (list != "MEDIA" && list != "PLAYLIST")
        return makeError(request, kErrUnknownRequest, "Unsupported list " + list);
    Cache cache;
    cache.playlists = list == "PLAYLIST";
    {
        auto guard = core_.lock();
        if (cache.playlists) {
            for (const SimPlaylist& p : core_.lib().playlists) cache.rows.push_back({p.id, p.name, {}, {}});
        } else {
            for (const SimAlbum& a : core_.lib().albums)
                cache.rows.push_back({a.id, a.title, a.artist, a.genre});
        }
    }
    // "m" names an album cache, "p" a playlist cache.
    std::string marker = (cache.playlists ? "p" : "m") + std::to_string(++markers_);
    size_t count = cache.rows.size();
    caches_[marker] = std::move(cache);
    return makeAck(request, "OK")
        .add("SEARCH")
        .add("CACHE")
        .add("OPEN", list)
        .add("MARKER", marker)
        .add("COUNT", std::to_string(count));
}

SimPacket RcSession::cacheList(const SimPacket& request) {
    const std::string& marker = request.params[2].value;
    auto cache = caches_.find(marker);
    if (cache == caches_.end()) return makeError(request, kErrNotFound, "Unknown marker");
    const std::vector<CacheRow>& rows = cache->second.rows;
    bool playlists = cache->second.playlists;
    uint32_t from = 1, wanted = 0;
    if (!optionalDecimal(request, "FROM", &from) || !optionalDecimal(request, "FOR", &wanted))
        return makeError(request, kErrUnknownRequest, "Bad FROM or FOR");
    if (from == 0) from = 1;
    if (wanted == 0) wanted = 0xFFFFFFFF;
    SimPacket reply = makeAck(request, "OK");
    reply.add("SEARCH")
        .add("CACHE")
        .add("LIST")
        .add("MARKER", marker)
        .add("FROM", std::to_string(from))
        .add("FOR");
    auto entry = [&](size_t position) {
        const CacheRow& r = rows[position - 1];
        std::vector<SimParam> params{
            {"AT", std::to_string(position)}, {"NAME", r.title}, {"ID", std::to_string(r.id)}};
        if (!playlists) params.insert(params.end(), {{"ARTIST", r.artist}, {"GENRE", r.genre}});
        return params;
    };
    if (fillPage(&reply, 6, from, wanted, rows.size(), entry) == 0 && from <= rows.size())
        return makeError(request, kErrTooLong, "Entry too long");
    return reply;
}

SimPacket RcSession::albumTracks(const SimPacket& request) {
    uint32_t albumId = decimal(request, 1), from = decimal(request, 3), wanted = decimal(request, 4);
    bool markNone = request.params.size() == 6;
    if (from == 0 || wanted == 0) return makeError(request, kErrUnknownRequest, "Bad FROM or FOR");
    std::vector<SimTrack> tracks;
    {
        auto guard = core_.lock();
        const SimAlbum* album = core_.lib().findAlbum(albumId);
        if (!album) return makeError(request, kErrNotFound, "No such album");
        for (const SimTrack& t : album->tracks)
            tracks.push_back({t.id, t.name, t.format, t.lengthSeconds, t.hasMedia, {}});
    }
    SimPacket reply = makeAck(request, "OK");
    reply.add("SEARCH")
        .add("MEDIA")
        .add("ID", std::to_string(albumId))
        .add("TRACK")
        .add("FROM", std::to_string(from))
        .add("FOR");
    if (markNone) reply.add("NONE");
    auto entry = [&](size_t position) {
        const SimTrack& t = tracks[position - 1];
        std::vector<SimParam> params{
            {"AT", std::to_string(position)}, {"ID", std::to_string(t.id)}, {"NAME", t.name}};
        if (markNone && !t.hasMedia) params.push_back({"NONE", ""});
        return params;
    };
    if (fillPage(&reply, 6, from, wanted, tracks.size(), entry) == 0 && from <= tracks.size())
        return makeError(request, kErrTooLong, "Entry too long");
    return reply;
}

SimPacket RcSession::trackDetails(const SimPacket& request) {
    uint32_t id = decimal(request, 1);
    if (id == 0 && request.dest != "server") id = playout_.currentTrack(request.dest);  // the zone's track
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
    uint32_t id = decimal(request, 1);
    auto guard = core_.lock();
    SimAlbum* album = nullptr;
    if (kind == RequestKind::DeleteTrack) core_.lib().findTrack(id, &album);
    const uint32_t albumId = album ? album->id : id;
    bool done = kind == RequestKind::DeleteAlbum ? core_.lib().deleteAlbum(id) : core_.lib().deleteTrack(id);
    if (!done)
        return makeError(request, kErrNotFound,
                         kind == RequestKind::DeleteAlbum ? "No such album" : "No such track");
    cd_.trackDbChanged("DELETE", albumId, kind == RequestKind::DeleteTrack ? id : 0, &updates_);
    return makeAck(request, "OK");
}

std::optional<RequestKind> RcSession::classify(const SimPacket& request) {
    if (request.dest != "server")
        return RcCdService::servesZone(request) ? classifyRc(request) : RcPlayout::classifyZone(request);
    if (std::optional<RequestKind> kind = classifyRc(request)) return kind;
    if (std::optional<RequestKind> kind = RcOnline::classify(request)) return kind;
    return RcPlayout::classifyServer(request);
}

SimPacket RcSession::alterAlbum(const SimPacket& request) {
    uint32_t id = decimal(request, 1);
    auto guard = core_.lock();
    SimAlbum* album = core_.lib().findAlbum(id);
    if (!album) return makeError(request, kErrNotFound, "No such album");
    for (size_t i = 2; i < request.params.size(); ++i) {
        const SimParam& p = request.params[i];
        std::string& field = p.tag == "NAME"     ? album->title
                             : p.tag == "ARTIST" ? album->artist
                                                 : album->genre;
        field = p.value;
    }
    return makeAck(request, "OK");
}

bool RcSession::send(const SimPacket& request, const SimPacket& reply) {
    std::string text;
    if (rcTextLength(reply) > kRcReplyTextLimit || !rcEncode(reply, core_.options().checksumBytes, &text)) {
        // A reply that a receiver could not take (an overlong name, say) becomes an error.
        SimPacket error = makeError(request, kErrTooLong, "Reply too long");
        if (!rcEncode(error, core_.options().checksumBytes, &text)) return true;  // unaddressable sender
    }
    return stream_.sendAll(text);
}

}  // namespace orvosim
