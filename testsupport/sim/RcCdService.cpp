/*
 * Answers CD drive, recording, compression and subscription requests against SimCore's library,
 * taking SimCore's lock inside each handler. Per connection it keeps the client to address, the
 * TRAY, MEDIA, RECORD and TRACKDB subscription flags, and the set of drives whose state is
 * followed; updates go into the vector the caller passes. record starts a recording and sets
 * startedNow_. After that, each afterRequest call finishes one track on every running drive,
 * except the call right after a start. albumDeletedFrom and trackDbChanged let edits made
 * elsewhere end recordings or report track changes.
 */
#include "RcCdService.h"

#include <cstdio>

#include "RcRequests.h"
#include "SimCdDrives.h"

namespace orvosim {
namespace {

// The zone whose playback encodings a client reads.
constexpr const char* kPlaybackZone = "Z01";

std::string text(uint32_t n) {
    return std::to_string(n);
}

// Servers from protocol version 1.3 on take the per-drive subscription and the encoding settings.
bool from103(const SimLibrary& lib) {
    // If the version does not parse, both numbers stay 0 and the check is false. "1.2" is false;
    // "1.3" and "2.0" are true.
    unsigned major = 0, minor = 0;
    std::sscanf(lib.protocolVersion.c_str(), "%u.%u", &major, &minor);
    return major > 1 || (major == 1 && minor >= 3);
}

// Deterministic audio for a recorded track.
std::string recordedAudio(uint32_t trackId) {
    std::string bytes(4096, '\0');
    // Byte k is (trackId*31 + k) mod 256, so track 2 starts 62, 63, 64. The same id always gives
    // the same 4096 bytes.
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((trackId * 31 + k) & 0xFF);
    return bytes;
}

}  // namespace

bool RcCdService::serves(RequestKind kind) {
    switch (kind) {
        case RequestKind::CdStatus:
        case RequestKind::CdMedia:
        case RequestKind::CdRecStatus:
        case RequestKind::CdUpdates:
        case RequestKind::RecUpdates:
        case RequestKind::TrackUpdates:
        case RequestKind::ComprList:
        case RequestKind::ComprDetails:
        case RequestKind::Record:
        case RequestKind::RecordAbort:
        case RequestKind::CdEject:
            return true;
        default:
            return false;
    }
}

bool RcCdService::servesZone(const SimPacket& r) {
    // Only an exact CONFIG READ:PlaybackEncodings ITEM:Audio sent to zone Z01 matches.
    return r.dest == kPlaybackZone && r.cmd == "CONFIG" && r.params.size() == 2 && r.tagAt(0, "READ") &&
           r.params[0].value == "PlaybackEncodings" && r.tagAt(1, "ITEM") && r.params[1].value == "Audio";
}

bool RcCdService::encodingSetting(const SimLibrary& lib, const SimPacket& r, std::string* value) {
    // Only the parameter values are checked here, not their tags. False means the request is not
    // one of these settings.
    if (!from103(lib) || r.params.size() != 2 || r.params[1].value != "Audio") return false;
    const std::string& category = r.params[0].value;
    bool recording = category == "RecordEncodings" && r.dest == "server";
    if (!recording && !(category == "PlaybackEncodings" && r.dest == kPlaybackZone)) return false;
    value->clear();
    // RecordEncodings sent to server lists the encodings that record; PlaybackEncodings sent to
    // Z01 lists those that play. Ids join with commas in library order, for example "3,5".
    for (const SimEncoding& e : lib.encodings) {
        if (!(recording ? e.record : e.playback)) continue;
        if (!value->empty()) value->push_back(',');
        *value += text(e.id);
    }
    return true;
}

SimPacket RcCdService::answer(const SimPacket& r, RequestKind kind, std::vector<SimPacket>* updates) {
    // Updates caused later are addressed to the client of the latest request.
    client_ = r.source;
    // n is used only by the handlers whose first parameter is CD:d.
    const uint32_t n = r.params.empty() ? 0 : decimalValue(r, 0);  // the drive, where the request names one
    switch (kind) {
        case RequestKind::CdStatus:
            return status(r, n);
        case RequestKind::CdMedia:
            return media(r, n);
        case RequestKind::CdRecStatus:
            return recordStatus(r, n);
        case RequestKind::ComprList: {
            SimPacket ok = makeAck(r, "OK").add("COMPR");
            auto guard = core_.lock();
            for (const SimEncoding& e : core_.lib().encodings) ok.add("ID", text(e.id));
            return ok;
        }
        case RequestKind::ComprDetails:
            return comprDetails(r);
        case RequestKind::Record:
            return record(r, n, updates);
        case RequestKind::RecordAbort:
            return abort(r, n, updates);
        case RequestKind::CdEject:
            return eject(r, n, updates);
        default:
            return subscribe(r, kind);
    }
}

SimPacket RcCdService::status(const SimPacket& r, uint32_t n) {
    auto guard = core_.lock();
    SimCdDrive* drive = cdDrive(core_.lib(), n);
    if (!drive) return makeError(r, kErrNotFound, "No such drive");
    SimPacket ok = makeAck(r, "OK").add("CD", text(n));
    const SimAlbum* album = discAlbum(core_.lib(), n);
    // NONE is answered when discAlbum gives no album for the drive.
    if (!album) return ok.add("NONE");
    ok.add("AUDIO", text(static_cast<uint32_t>(album->tracks.size()))).add("ID", text(album->id));
    if (drive->recording.running()) ok.add("USER", "TRACKDB");
    return ok.add("INFO", drive->recording.running() ? "RECORDING" : "STOPPED");
}

SimPacket RcCdService::media(const SimPacket& r, uint32_t n) {
    auto guard = core_.lock();
    SimCdDrive* drive = cdDrive(core_.lib(), n);
    if (!drive) return makeError(r, kErrNotFound, "No such drive");
    SimPacket ok = makeAck(r, "OK").add("CD", text(n)).add("MEDIA");
    const SimAlbum* album = discAlbum(core_.lib(), n);
    if (!album) return ok;
    return ok.add("ID", text(album->id))
        .add("NAME", album->title)
        .add("ARTIST", album->artist)
        .add("GENRE", album->genre)
        .add("LOOKUP", drive->lookedUp ? "YES" : "NO");
}

SimPacket RcCdService::recordStatus(const SimPacket& r, uint32_t n) {
    auto guard = core_.lock();
    SimCdDrive* drive = cdDrive(core_.lib(), n);
    if (!drive) return makeError(r, kErrNotFound, "No such drive");
    SimPacket ok = makeAck(r, "OK").add("CD", text(n)).add("RECORD");
    const SimRecording& rec = drive->recording;
    if (!rec.running()) return ok.add("NONE");
    // TRACK is the disc track number currently recording. POS is always 0.
    return ok.add("TRACK", text(rec.tracks[rec.done])).add("POS", "0");
}

SimPacket RcCdService::subscribe(const SimPacket& r, RequestKind kind) {
    // ON or OFF: the value of TRACKDB, or of the tag after UPDATE and CD.
    const bool on = (kind == RequestKind::TrackUpdates ? r.params[1] : r.params[2]).value == "ON";
    if (kind == RequestKind::RecUpdates) {
        record_ = on;
    } else if (kind == RequestKind::TrackUpdates) {
        trackDb_ = on;
    } else if (r.tagAt(2, "SET")) {
        auto guard = core_.lock();
        if (!from103(core_.lib())) return makeError(r, kErrUnknownRequest, "Unknown request");
        const uint32_t n = decimalValue(r, 1);
        if (!cdDrive(core_.lib(), n)) return makeError(r, kErrNotFound, "No such drive");
        if (on) {
            cdState_.insert(n);
        } else {
            cdState_.erase(n);
        }
    } else {
        (r.tagAt(2, "TRAY") ? tray_ : media_) = on;
    }
    return makeAck(r, "OK");
}

SimPacket RcCdService::comprDetails(const SimPacket& r) {
    auto guard = core_.lock();
    const SimEncoding* e = findEncoding(core_.lib(), decimalValue(r, 1));
    if (!e) return makeError(r, kErrNotFound, "No such encoding");
    return makeAck(r, "OK")
        .add("COMPR")
        .add("ID", text(e->id))
        .add("TYPE", e->type)
        .add("BPS", text(e->bps))
        .add("BITS", text(e->bits))
        .add("CHANS", text(e->chans))
        .add("FREQ", text(e->freq))
        .add("MODE", e->mode)
        .add("CHANMODE", e->chanmode)
        .add("HINT", e->hint);
}

SimPacket RcCdService::record(const SimPacket& r, uint32_t n, std::vector<SimPacket>* updates) {
    auto guard = core_.lock();
    SimLibrary& lib = core_.lib();
    SimCdDrive* drive = cdDrive(lib, n);
    if (!drive) return makeError(r, kErrNotFound, "No such drive");
    const SimAlbum* album = discAlbum(lib, n);
    if (!album) return makeError(r, kErrNotFound, "No disc");
    if (drive->recording.running()) return makeError(r, kErrBusy, "Drive busy");
    // The encoding asked for, or the first that records.
    size_t i = 1;
    const SimEncoding* encoding = nullptr;
    // An explicit COMPR must name an encoding that records. Otherwise the loop below takes the
    // first recording encoding in library order.
    if (r.tagAt(i, "COMPR")) {
        encoding = findEncoding(lib, decimalValue(r, i++));
        if (!encoding || !encoding->record) return makeError(r, kErrNotFound, "No such encoding");
    }
    for (const SimEncoding& e : lib.encodings)
        if (!encoding && e.record) encoding = &e;
    if (!encoding) return makeError(r, kErrNotFound, "No such encoding");
    // The tracks: each TRACK named, or FROM (1) to TO (the last).
    const uint32_t count = static_cast<uint32_t>(album->tracks.size());
    std::vector<uint32_t> asked;
    if (r.tagAt(i, "TRACK")) {
        for (; i < r.params.size(); ++i) asked.push_back(decimalValue(r, i));
    } else {
        uint32_t from = 1, to = count;
        if (r.tagAt(i, "FROM")) from = decimalValue(r, i++);
        // TO:0, like a missing TO, means the last track. A FROM above TO asks for no tracks.
        if (r.tagAt(i, "TO") && decimalValue(r, i) != 0) to = decimalValue(r, i);
        for (uint32_t t = from; t <= to; ++t) asked.push_back(t);
    }
    SimRecording rec;
    rec.encoding = encoding->id;
    // Tracks out of range and repeats are dropped and counted as failed. On a 10-track disc,
    // TRACK:3 TRACK:3 TRACK:12 gives TOTAL 3, FAILED 2, LEFT 1.
    for (uint32_t t : asked) {
        bool repeated = false;
        for (uint32_t seen : rec.tracks) repeated = repeated || seen == t;
        if (t >= 1 && t <= count && !repeated) rec.tracks.push_back(t);
    }
    const uint32_t left = static_cast<uint32_t>(rec.tracks.size());
    const uint32_t failed = static_cast<uint32_t>(asked.size()) - left;
    // If no track is left, nothing starts, but the reply is still OK. startedNow_ makes the next
    // afterRequest skip, so no track finishes in the same cycle that started it.
    if (left > 0) {
        drive->recording = rec;
        startedNow_ = true;
        typeUpdate(lib, n, updates);
        progressUpdate(lib, n, updates);
    }
    return makeAck(r, "OK")
        .add("RECORD")
        .add("CD", text(n))
        .add("TOTAL", text(static_cast<uint32_t>(asked.size())))
        .add("FAILED", text(failed))
        .add("LEFT", text(left));
}

SimPacket RcCdService::abort(const SimPacket& r, uint32_t n, std::vector<SimPacket>* updates) {
    auto guard = core_.lock();
    SimCdDrive* drive = cdDrive(core_.lib(), n);
    if (!drive) return makeError(r, kErrNotFound, "No such drive");
    // A drive that is not recording is refused with the busy error number.
    if (!drive->recording.running()) return makeError(r, kErrBusy, "Not recording");
    endRecording(core_.lib(), n, updates);
    return makeAck(r, "OK");
}

SimPacket RcCdService::eject(const SimPacket& r, uint32_t n, std::vector<SimPacket>* updates) {
    auto guard = core_.lock();
    SimCdDrive* drive = cdDrive(core_.lib(), n);
    if (!drive) return makeError(r, kErrNotFound, "No such drive");
    if (drive->recording.running()) return makeError(r, kErrBusy, "Drive busy");
    const std::string& word = r.params[1].tag;
    // TOGGLE flips the tray. OPEN and CLOSE set it. A request that changes nothing sends no
    // updates.
    const bool open = word == "TOGGLE" ? !drive->trayOpen : word == "OPEN";
    if (open != drive->trayOpen) {
        // Readability is read before the tray moves, so a type update follows if the disc was
        // readable before or after.
        const bool readable = discAlbum(core_.lib(), n) != nullptr;
        drive->trayOpen = open;
        trayUpdates(core_.lib(), n, updates);
        if (readable || discAlbum(core_.lib(), n)) typeUpdate(core_.lib(), n, updates);
    }
    return makeAck(r, "OK");
}

void RcCdService::afterRequest(std::vector<SimPacket>* updates) {
    // Only the call right after a start is skipped; the flag is cleared so that later calls
    // advance.
    if (startedNow_) {
        startedNow_ = false;
        return;
    }
    auto guard = core_.lock();
    SimLibrary& lib = core_.lib();
    for (uint32_t n = 1; n <= lib.cdDrives; ++n) {
        SimCdDrive* drive = cdDrive(lib, n);
        SimRecording& rec = drive->recording;
        if (!rec.running()) continue;
        SimAlbum* album = lib.findAlbum(drive->disc);  // deletions end the recording (albumDeletedFrom)
        // Each call completes the track at done on every running drive. The track gets media in
        // the recording's encoding, and then either progress is reported or the recording ends.
        SimTrack& track = album->tracks[rec.tracks[rec.done] - 1];
        track.hasMedia = true;
        track.format = rec.encoding;
        track.media = recordedAudio(track.id);
        ++rec.done;
        if (rec.running()) {
            progressUpdate(lib, n, updates);
        } else {
            endRecording(lib, n, updates);
        }
    }
}

void RcCdService::trackDbChanged(const char* info, uint32_t media, uint32_t track,
                                 std::vector<SimPacket>* updates) {
    // Updates are sent only while TRACKDB is subscribed. A zero media or track id leaves that part
    // out.
    if (!trackDb_) return;
    SimPacket u = makeUpdate(client_);
    u.add("TRACKDB").add("INFO", info);
    if (media != 0) u.add("MEDIA").add("ID", text(media));
    if (track != 0) u.add("TRACK").add("ID", text(track));
    updates->push_back(u);
}

void RcCdService::albumDeletedFrom(uint32_t albumId, std::vector<SimPacket>* updates) {
    // No lock is taken here. This ends the recording on any drive whose disc is the album.
    SimLibrary& lib = core_.lib();
    for (uint32_t n = 1; n <= lib.cdDrives; ++n)
        if (cdDrive(lib, n)->disc == albumId && cdDrive(lib, n)->recording.running())
            endRecording(lib, n, updates);
}

void RcCdService::typeUpdate(SimLibrary& lib, uint32_t n, std::vector<SimPacket>* updates) const {
    // State updates go out only for drives in cdState_.
    if (!cdState_.count(n)) return;
    SimPacket u = makeUpdate(client_);
    u.add("CD", text(n));
    const SimAlbum* album = discAlbum(lib, n);
    if (!album) {
        updates->push_back(u.add("TYPE", "NONE"));
        return;
    }
    const bool recording = cdDrive(lib, n)->recording.running();
    u.add("TYPE", "AUDIO").add("MEDIA").add("ID", text(album->id));
    if (recording) u.add("USER", "TRACKDB");
    updates->push_back(u.add("INFO", recording ? "RECORDING" : "STOPPED"));
}

void RcCdService::trayUpdates(SimLibrary& lib, uint32_t n, std::vector<SimPacket>* updates) const {
    const bool open = cdDrive(lib, n)->trayOpen;
    if (tray_)
        updates->push_back(makeUpdate(client_).add("CD", text(n)).add("TRAY", open ? "OPEN" : "CLOSE"));
    // MEDIA or NONE is reported only when the tray closes.
    if (media_ && !open)
        updates->push_back(makeUpdate(client_).add("CD", text(n)).add(discAlbum(lib, n) ? "MEDIA" : "NONE"));
}

void RcCdService::progressUpdate(SimLibrary& lib, uint32_t n, std::vector<SimPacket>* updates) const {
    if (!record_) return;
    const SimCdDrive* drive = cdDrive(lib, n);
    const SimRecording& rec = drive->recording;
    const SimAlbum* album = lib.findAlbum(drive->disc);
    uint32_t done = 0, left = 0;
    // If the recorded tracks last [200,180,240] seconds and done is 1, TIME is 200 and LEFT is
    // 420, which includes the current track. NUM is 2 and TOTAL is 3.
    for (size_t k = 0; k < rec.tracks.size(); ++k)
        (k < rec.done ? done : left) += album->tracks[rec.tracks[k] - 1].lengthSeconds;
    const SimTrack& track = album->tracks[rec.tracks[rec.done] - 1];
    SimPacket u = makeUpdate(client_);
    u.add("CD", text(n))
        .add("RECORD")
        .add("LEFT", text(left))
        .add("TRACK")
        .add("INDEX", text(rec.tracks[rec.done]))
        .add("ID", text(track.id))
        .add("TIME", "0")
        .add("LEFT", text(track.lengthSeconds))
        .add("NUM", text(static_cast<uint32_t>(rec.done + 1)))
        .add("TOTAL", text(static_cast<uint32_t>(rec.tracks.size())))
        .add("MEDIA")
        .add("ID", text(album->id))
        .add("TIME", text(done))
        .add("LEFT", text(left));
    updates->push_back(u);
}

void RcCdService::endRecording(SimLibrary& lib, uint32_t n, std::vector<SimPacket>* updates) {
    SimCdDrive* drive = cdDrive(lib, n);
    // This is read before the recording is reset. The TRACKDB RECORD update goes out only if at
    // least one track finished and the disc's album still exists.
    const bool anyDone = drive->recording.done > 0;
    drive->recording = SimRecording();
    if (record_) updates->push_back(makeUpdate(client_).add("CD", text(n)).add("RECORD").add("NONE"));
    typeUpdate(lib, n, updates);
    if (anyDone && trackDb_ && lib.findAlbum(drive->disc)) {
        SimPacket u = makeUpdate(client_);
        updates->push_back(u.add("TRACKDB")
                               .add("INFO", "RECORD")
                               .add("MEDIA")
                               .add("ID", text(drive->disc))
                               .add("ITEM", "Audio"));
    }
}

}  // namespace orvosim
