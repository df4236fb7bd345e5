// CBrowser's player-session media part: track files fetched and uploaded, albums and artists created,
// through the transfer connection's PlayerSession (CBrowser.h).
#include <cstdint>
#include <string>

#include "Drive.h"
#include "File.h"
#include "PathText.h"
#include "PlayerSession.h"
#include "connection/CBrowser.h"
#include "connection/CBrowserException.h"
#include "connection/CTransferConnection.h"
#include "media/CFileMedia.h"
#include "messages/LKReason.h"
#include "messages/LKServerText.h"

namespace {

// Servers from this packed version on take the lookup flags.
constexpr std::int32_t kLookupFlagsVersion = 0x03000000;
// Sent to setLookupInfo only by servers at or above kLookupFlagsVersion; older servers get 0.
constexpr std::uint32_t kLookupFlags = 16;
// The reasons of a failed download.
constexpr const char* kNoMediaError = "Message data is -1";
// Replaces the session's text when a download failed because the track has no media;
// FetchTrackMedia matches kNoMediaError against the start of the error text.
constexpr const char* kNoMediaReason = "LKE: No media associated with the track";
// Why an upload was refused before anything was sent.
constexpr const char* kTooLarge = "The file is too large to send";

// Deletes media's file, ignoring every failure.
void DeleteQuietly(CFileMedia& media) {
    // Used only on paths that are already failing, so a second failure while deleting must not
    // replace the exception on its way out.
    try {
        media.Delete();
    } catch (...) {
    }
}

// fileName: the media's file name, of either form; shown as every message shows a path.
std::string FileError(const std::string& fileName, const std::string& error) {
    // The text reads "LKE: File error: Destination", the path as PathText shows it, " : " and the
    // error.
    return "LKE: File error: Destination " + platform::PathText(fileName) + " : " + error;
}

}  // namespace

// A given file's opened path wins over the media's FileName, which may name no file; otherwise the
// FileName is converted and that conversion's status is returned as it is.
platform::Status CBrowser::HostPath_(const CFileMedia& media, const platform::File* file, std::string* host) {
    if (file == nullptr) return platform::ToHostPath(media.GetFileName(), host);
    *host = file->OpenedPath();  // the player session takes a path: the one that opens this file
    return platform::Status();
}

void CBrowser::FetchTrackMedia(CTrack& track, orvo::TransferController* controller, platform::File* into) {
    auto failure = [&](const std::string& reason) {
        return CBrowserException(CBrowserCodes::kTrackMediaFailed, LKServerText(track.GetName()),
                                 track.GetServerId(), reason);
    };
    // Checked first, so a detached browser fails even for a track without media.
    if (!AttachedWithTransfer_()) throw failure(kNotConnected);
    if (!track.GetHasMedia()) return;
    CFileMedia& media = track.GetMedia();
    std::string host;
    platform::Status path = HostPath_(media, into, &host);
    // A path that cannot be converted fails before the session is asked, so nothing is written.
    if (!path) throw failure(FileError(media.GetFileName(), path.text()));
    orvo::PlayerSession& session = Session_();
    if (session.getTrackFile(host.c_str(), track.GetServerId(), controller)) return;
    std::string error = LKPlayerErrorText(session.lastError());
    // Only a file this method created by name is removed; a caller's open file is left to the
    // caller.
    if (into == nullptr) DeleteQuietly(media);  // the partial file goes
    // Runs after the error text is read and the file removed: on the user's abort it throws
    // CTransactionException 4 instead, and after a time-out it loses the server for good before
    // the code-3 failure is thrown.
    SessionFailed_();
    // Compares the first 18 characters, the length of kNoMediaError, so any error beginning with
    // it reports the no-media reason rather than a file error.
    throw failure(error.compare(0, 18, kNoMediaError) == 0 ? std::string(kNoMediaReason)
                                                           : FileError(media.GetFileName(), error));
}

void CBrowser::CreateAlbum(CAlbum& album) {
    const std::string& title = album.GetTitle();
    const std::string shown = LKServerText(title);  // the title as messages show it
    if (!AttachedWithTransfer_())
        throw CBrowserException(CBrowserCodes::kCreateAlbumFailed, shown, kNotConnected);
    orvo::PlayerSession& session = Session_();
    const std::string& cddbId = album.GetCDDBID();
    if (!cddbId.empty()) {
        if (session.checkCddb(cddbId.c_str())) throw CBrowserException(CBrowserCodes::kAlbumExists, shown);
        // Called only when checkCddb answered false, so an abort or time-out ends the request here
        // instead of in the free-space query.
        SessionFailed_();  // "no such album", or a failure that the free-space query tells
    }
    std::uint32_t freeKiB = 0;
    if (session.getFreeSpace(&freeKiB) != orvo::PlayerSession::kOk) {
        SessionFailed_();
        throw CBrowserException(CBrowserCodes::kFreeSpaceUnknown, shown, SessionReason_());
    }
    // The size estimate is in bytes and is compared with the free KiB times 1024 in 64 bits; equal
    // counts as no room. Example: 2,097,152 bytes against 2,048 KiB throws code 6 with 2048 and
    // 2048.
    std::uint64_t need = album.GetTotalSize(false);
    if (need >= std::uint64_t{freeKiB} * 1024)
        throw CBrowserException(CBrowserCodes::kNoFreeSpace, shown, need / 1024, freeKiB);
    const std::string& artist = album.GetArtist();
    // The artist's name goes as both text arguments; 0 is taken as failure.
    std::uint32_t artistId = session.createArtist(artist.c_str(), artist.c_str());
    if (artistId == 0) {
        SessionFailed_();
        throw CBrowserException(CBrowserCodes::kCreateArtistFailed, LKServerText(artist), SessionReason_());
    }
    // Set before the album is created, so it stays set on album even when createAlbum then fails.
    album.SetArtistID(artistId);
    std::uint32_t id = session.createAlbum(title.c_str(), title.c_str(), cddbId.c_str(),
                                           album.GetGenre().c_str(), "", artistId);
    if (id == 0) {
        SessionFailed_();
        throw CBrowserException(CBrowserCodes::kCreateAlbumFailed, shown, SessionReason_());
    }
    album.SetID(id);  // the album now carries this server's id
    if (cddbId.empty()) return;
    // Example: version 0x03010000 is at least kLookupFlagsVersion and sends kLookupFlags;
    // 0x02090000 sends 0.
    std::uint32_t flags = static_cast<std::int32_t>(serverVersion_) >= kLookupFlagsVersion ? kLookupFlags : 0;
    // A failure here leaves the album created on the server with its ID already set on album; code
    // 12 carries no session reason.
    if (!session.setLookupInfo(id, cddbId.c_str(), flags)) {
        SessionFailed_();
        throw CBrowserException(CBrowserCodes::kLookupInfoFailed, shown);
    }
}

void CBrowser::AddTrack(CAlbum& album, CTrack& track, orvo::TransferController* controller,
                        const platform::File* from) {
    auto failure = [&](const std::string& error) {
        return CBrowserException(CBrowserCodes::kAddTrackFailed, LKServerText(track.GetName()),
                                 LKServerText(album.GetTitle()), error);
    };
    if (!AttachedWithTransfer_()) throw failure(kNotConnected);
    CFileMedia& media = track.GetMedia();
    // With no file given, a track without media uploads a placeholder of kPlaceholderBytes made at
    // the media's file; every way out removes it, quietly when the upload is already failing.
    bool placeholder = from == nullptr && !track.GetHasMedia();
    if (placeholder) media.CreatePlaceholder(CFileMedia::kPlaceholderBytes);
    std::uint32_t id = 0;
    try {
        // The file's real size: the estimate of an empty file is not its size.
        std::uint64_t size = 0;
        if (from == nullptr) {
            size = media.GetSize();
        } else if (platform::Status measured = from->Size(&size); !measured) {
            throw failure(measured.text());
        }
        std::string host;
        platform::Status path = HostPath_(media, from, &host);
        if (!path) throw failure(path.text());
        // Checked after the path, so a bad path is reported first; an oversize file is refused
        // before anything is sent.
        if (size > CTrack::kMaxFileBytes) throw failure(kTooLarge);
        const std::string& name = track.GetName();
        // album must carry the ID and ArtistID that CreateAlbum set; the type goes as its server
        // format code, 0 for a type outside 1-7.
        id = Session_().addTrack(album.GetID(), name.c_str(), name.c_str(), host.c_str(), album.GetArtistID(),
                                 FormatOfType(track.GetType()), static_cast<std::uint32_t>(size),
                                 static_cast<std::uint32_t>(track.GetLength()), false, controller);
    } catch (...) {
        if (placeholder) DeleteQuietly(media);
        throw;
    }
    // Removed before the result is checked, so a failed upload leaves no placeholder either; a
    // failure to delete it is thrown from here.
    if (placeholder) media.Delete();
    // 0 means the session failed; SessionFailed_ may end the request first on an abort or a
    // time-out.
    if (id == 0) {
        SessionFailed_();
        throw failure(SessionReason_());
    }
    track.SetServerId(id);
}

bool CBrowser::AlbumExists(const CAlbum& album) {
    // Answers false rather than throwing while unattached; a failed query also reads as false,
    // without SessionFailed_.
    if (!AttachedWithTransfer_()) return false;
    return Session_().checkCddb(album.GetCDDBID().c_str());
}
