#include "PmSession.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "PmFileExchange.h"
#include "RcRequests.h"

namespace orvosim {
namespace {

// Type of the reply a Malformed fault sends: no client expects it.
constexpr uint8_t kUnexpectedType = 0xEE;
// Largest track an upload may announce.
constexpr uint32_t kMaxUpload = 0x20000000;
// Largest piece of an uploaded chunk read at once.
constexpr uint32_t kChunkBuffer = 256 * 1024;
// Most chunks of no bytes an EmptyChunksMidTransfer fault sends.
constexpr uint32_t kMaxEmptyChunks = 10000000;

std::optional<RequestKind> kindOf(uint8_t type) {
    switch (type) {
        case pm::kCddbIdRequest:
            return RequestKind::CddbId;
        case pm::kFreeSpaceRequest:
            return RequestKind::FreeSpace;
        case pm::kTrackFileRequest:
            return RequestKind::TrackFile;
        case pm::kCheckCddb:
            return RequestKind::CheckCddb;
        case pm::kCreateArtist:
            return RequestKind::CreateArtist;
        case pm::kCreateAlbum:
            return RequestKind::CreateAlbum;
        case pm::kLookupInfo:
            return RequestKind::LookupInfo;
        case pm::kAddTrack:
            return RequestKind::AddTrack;
        case pm::kEndChanges:
            return RequestKind::EndChanges;
        default:
            return std::nullopt;
    }
}

uint32_t number(const TranscriptEntry& e, const char* name) {
    uint32_t v = 0;
    parseDecimal(e.field(name), &v);
    return v;
}

bool isTransferFault(const std::optional<FaultRule>& f) {
    return f && (f->action == FaultAction::DropMidTransfer || f->action == FaultAction::StallMidTransfer ||
                 f->action == FaultAction::EmptyChunksMidTransfer ||
                 f->action == FaultAction::TrickleMidTransfer || f->action == FaultAction::HangMidTransfer);
}

static_assert(std::char_traits<char>::length(kPmGreeting) == kPmGreetingSize, "a whole greeting");

// Makes the memory of a track about to be received in one call, in huge pages where the kernel
// gives them on request, not in a fault per 4 KiB page as the chunks arrive (what keeping uploads
// in memory costs most). Best effort: a kernel without either advice leaves it to the faults.
void prefault(char* data, size_t size) {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    if (end <= begin) return;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

}  // namespace

void PmSession::run() {
    if (!stream_.sendAll(std::string(kPmGreeting))) return;
    PmHeader header;
    while (reader_.header(&header) && serve(header)) {
    }
}

bool PmSession::serve(const PmHeader& header) {
    TranscriptEntry entry{Channel::PlayerMessages, pmTypeName(header.type), {}};
    std::optional<RequestKind> kind = kindOf(header.type);
    if (header.type == pm::kAck || header.type == pm::kAbort || header.type == pm::kBye) {
        core_.transcript().add(entry);
        return header.type != pm::kBye;
    }
    if (PmFileExchange::handles(header.type)) return PmFileExchange(core_, stream_, reader_).serve(header);
    if (!kind) {
        // No length field: the stream cannot be followed past a message of unknown layout.
        core_.transcript().add(entry);
        return false;
    }
    bool complete = readRequest(header, &entry);
    if (!complete) entry.fields.emplace_back("error", reader_.why());
    core_.transcript().add(entry);
    if (!complete) return false;
    std::optional<FaultRule> fault = core_.fault(*kind);
    if (fault && fault->action == FaultAction::Late) {
        if (!stream_.pause(static_cast<int>(fault->lateMs))) return false;
        fault.reset();  // then the normal answer
    }
    if (fault && !isTransferFault(fault)) return applyFault(*fault);
    if (*kind == RequestKind::TrackFile) return download(number(entry, "trackId"), fault);
    if (*kind == RequestKind::AddTrack) return upload(entry, fault);
    return answer(*kind, entry);
}

bool PmSession::readRequest(const PmHeader& header, TranscriptEntry* e) {
    auto u32 = [&](const char* name) {
        uint32_t v;
        if (!reader_.u32(&v)) return false;
        e->fields.emplace_back(name, std::to_string(v));
        return true;
    };
    auto str = [&](const char* name) {
        std::string s;
        if (!reader_.str(&s)) return false;
        e->fields.emplace_back(name, s);
        return true;
    };
    switch (header.type) {
        case pm::kCddbIdRequest:
            return u32("albumId");
        case pm::kTrackFileRequest:
            return u32("trackId");
        case pm::kCheckCddb:
            return str("cddbId");
        case pm::kCreateArtist:
            return str("name") && str("name2");
        case pm::kLookupInfo:
            return u32("albumId") && str("cddbId") && u32("flags");
        case pm::kAddTrack:
            return u32("flag") && str("name") && str("name2") && u32("size") && u32("albumId") &&
                   u32("format") && u32("lengthSeconds") && u32("artistId");
        case pm::kCreateAlbum: {
            std::string genre, subGenre;
            if (!str("title") || !str("title2") || !str("cddbId") ||
                !reader_.genre(header.rev, &genre, &subGenre))
                return false;
            e->fields.emplace_back("rev", std::to_string(header.rev));
            e->fields.emplace_back("subGenre", subGenre);
            e->fields.emplace_back("genre", genre);
            return u32("artistId");
        }
        default:
            return true;  // FreeSpaceRequest, EndChangesMessage: no fields
    }
}

bool PmSession::applyFault(const FaultRule& fault) {
    switch (fault.action) {
        case FaultAction::NoReply:
            return true;
        case FaultAction::Error:
            return send(core_.pmReply(pm::kErrorReply)
                            .u32(core_.options().errorNumber)
                            .str(core_.options().errorText));
        case FaultAction::Malformed:
            return send(core_.pmReply(kUnexpectedType));
        case FaultAction::Hang:
            stream_.holdUntilStopped();
            return false;
        default:
            return false;  // Drop
    }
}

bool PmSession::answer(RequestKind kind, const TranscriptEntry& r) {
    auto guard = core_.lock();
    SimLibrary& lib = core_.lib();
    switch (kind) {
        case RequestKind::CddbId: {
            const SimAlbum* album = lib.findAlbum(number(r, "albumId"));
            std::string cddb = album ? album->cddbId : "MERR_NOTFOUND";
            guard.unlock();
            return send(core_.pmReply(pm::kCddbIdReply).str(cddb));
        }
        case RequestKind::FreeSpace: {
            uint32_t kib = lib.freeKiB;
            guard.unlock();
            return send(core_.pmReply(pm::kFreeSpaceReply).u32(kib));
        }
        case RequestKind::CheckCddb: {
            bool exists = lib.hasCddb(r.field("cddbId"));
            guard.unlock();
            return send(core_.pmReply(pm::kStatusReply).u32(exists ? 1 : 0));
        }
        case RequestKind::CreateArtist: {
            uint32_t id = lib.createArtist(r.field("name"));
            guard.unlock();
            return send(core_.pmReply(pm::kIdReply).u32(id));
        }
        case RequestKind::CreateAlbum: {
            uint32_t id = lib.createAlbum(r.field("title"), r.field("cddbId"), r.field("genre"),
                                          r.field("subGenre"), number(r, "artistId"));
            guard.unlock();
            return send(core_.pmReply(pm::kIdReply).u32(id));
        }
        case RequestKind::LookupInfo: {
            SimAlbum* album = lib.findAlbum(number(r, "albumId"));
            if (album && !r.field("cddbId").empty()) lib.setCddb(album, r.field("cddbId"));
            guard.unlock();
            return send(core_.pmReply(pm::kStatusReply).u32(album ? 1 : 0));
        }
        default:  // EndChanges
            guard.unlock();
            return send(core_.pmReply(pm::kAck));
    }
}

bool PmSession::download(uint32_t trackId, const std::optional<FaultRule>& fault) {
    // The track's bytes as they are at the request, shared, not copied: they are sent without the
    // lock, and a change or deletion of the track meanwhile leaves them as they were.
    SimBytes media;
    bool found = false;
    {
        auto guard = core_.lock();
        const SimTrack* t = core_.lib().findTrack(trackId);
        if (t && t->hasMedia) media = t->media, found = true;
    }
    uint32_t size = found ? static_cast<uint32_t>(media.size()) : pm::kNoMedia;
    if (!send(core_.pmReply(pm::kTrackFileReply).u32(size))) return false;
    if (!found) return true;
    bool cut = isTransferFault(fault);
    // chunkEnd: where the chunk the fault is in ends in the file.
    auto act = [&](uint32_t chunkEnd) {
        if (fault->action == FaultAction::StallMidTransfer) stream_.drainUntilClosed();
        if (fault->action == FaultAction::HangMidTransfer) hang();
        if (fault->action == FaultAction::EmptyChunksMidTransfer) sendEmptyChunks();
        if (fault->action == FaultAction::TrickleMidTransfer)
            trickle(media.data() + fault->atByte, chunkEnd - fault->atByte, fault->lateMs);
        return false;
    };
    uint32_t chunk = std::clamp<uint32_t>(core_.options().chunkSize, 1, pm::kMaxChunk);
    // Invariant: sent bytes of media have gone out in whole chunks.
    for (uint32_t sent = 0; sent < size;) {
        uint32_t n = std::min(chunk, size - sent);
        const std::string head = core_.pmReply(pm::kFileData).u32(n).bytes();
        if (cut && sent + n > fault->atByte) {
            // Announce the whole chunk but deliver only the bytes up to the fault.
            if (!stream_.sendAll(head, media.data() + sent, fault->atByte - sent)) return false;
            return act(sent + n);
        }
        if (!stream_.sendAll(head, media.data() + sent, n)) return false;
        sent += n;
        if (cut && sent == fault->atByte) return act(sent);
    }
    return true;  // the client's AckMessage arrives as the next message
}

void PmSession::trickle(const char* rest, uint32_t n, uint32_t everyMs) {
    // Until the client speaks or goes (the connection then ends); after the chunk's last byte
    // nothing more comes.
    for (uint32_t i = 0; i < n; ++i) {
        if (stream_.peerSpoke() || !stream_.pause(static_cast<int>(everyMs)) || !stream_.sendAll(rest + i, 1))
            return;
    }
    stream_.drainUntilClosed();
}

void PmSession::hang() {
    core_.hang();
    stream_.holdUntilStopped();
}

void PmSession::sendEmptyChunks() {
    // Bounded, and only until the client answers or goes: a hostile server, not a runaway one.
    for (uint32_t i = 0; i < kMaxEmptyChunks && !stream_.peerSpoke(); ++i) {
        if (!send(core_.pmReply(pm::kFileData).u32(0))) return;
    }
}

bool PmSession::upload(const TranscriptEntry& r, const std::optional<FaultRule>& fault) {
    uint32_t size = number(r, "size");
    uint32_t id = 0;
    if (size <= kMaxUpload) {
        auto guard = core_.lock();
        id = core_.lib().addTrack(number(r, "albumId"), r.field("name"), number(r, "format"),
                                  number(r, "lengthSeconds"), std::string());
    }
    if (!send(core_.pmReply(pm::kIdReply).u32(id))) {
        auto guard = core_.lock();
        if (id != 0) core_.lib().deleteTrack(id);
        return false;
    }
    return id == 0 || receiveChunks(id, size, fault);
}

bool PmSession::receiveChunks(uint32_t id, uint32_t size, const std::optional<FaultRule>& fault) {
    auto discard = [&] {
        auto guard = core_.lock();
        core_.lib().deleteTrack(id);
    };
    bool cut = isTransferFault(fault);
    std::string media;
    media.reserve(size);  // the announced size at once: no chunk moves the bytes before it
    prefault(media.data(), size);
    // Invariant: media holds the bytes of every chunk received so far (received of them).
    for (uint32_t received = 0;;) {
        if (cut && received >= fault->atByte) {
            discard();
            if (fault->action == FaultAction::StallMidTransfer) stream_.drainUntilClosed();
            if (fault->action == FaultAction::HangMidTransfer) hang();
            return false;
        }
        if (received == size) break;
        PmHeader h;
        uint32_t length = 0;
        if (!reader_.header(&h)) return discard(), false;
        TranscriptEntry entry{Channel::PlayerMessages, pmTypeName(h.type), {}};
        if (h.type == pm::kFileData && reader_.u32(&length))
            entry.fields.emplace_back("length", std::to_string(length));
        core_.transcript().add(std::move(entry));
        if (h.type == pm::kAbort) return discard(), true;
        if (h.type != pm::kFileData || length > size - received || length > pm::kMaxChunk)
            return discard(), false;
        // Through one small buffer that stays in the cache, so the track's memory is written once; the
        // stream receives a large piece straight into it, bypassing its read-ahead.
        chunk_.resize(std::max<size_t>(chunk_.size(), std::min<uint32_t>(length, kChunkBuffer)));
        for (uint32_t left = length; left > 0;) {
            const uint32_t piece = std::min<uint32_t>(left, static_cast<uint32_t>(chunk_.size()));
            if (!reader_.raw(piece, chunk_.data())) return discard(), false;
            media.append(chunk_.data(), piece);
            left -= piece;
        }
        received += length;
    }
    {
        auto guard = core_.lock();
        SimTrack* t = core_.lib().findTrack(id);
        if (t) t->media = std::move(media);  // moved in, not copied
    }
    return send(core_.pmReply(pm::kAck));
}

}  // namespace orvosim
