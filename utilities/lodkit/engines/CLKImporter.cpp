/*
 * Implements the importer engine, which reads albums and playlists from a source server through
 * gateway_ and copies an album's track files under mediaPath_. Failures inside each step are
 * wrapped by RunWrapped or RunWrappedPassing into a CLKImporterException with the step's code, and
 * each Report sends its message and then checks abort_. ImportAlbum runs CheckSpace_ and then
 * ImportTrack_ for each track. ImportTrack_ calls OpenPlain_ only when encrypting, then
 * FetchTrack_ and PrepareMedia_, with the unnamed file moved along that chain. password_ is shared
 * across albums and filled from the server's serial number at the first encrypted file.
 */
#include "engines/CLKImporter.h"

#include <cstdint>
#include <utility>

#include "FileSystem.h"
#include "ShellPath.h"
#include "backupset/COrvoEncryptException.h"
#include "backupset/LKMediaEncrypt.h"
#include "connection/CBrowser.h"
#include "connection/CTransferForwarder.h"
#include "engines/CLKImporterException.h"
#include "engines/LKEngineSteps.h"
#include "messages/CMessageBases.h"
#include "messages/LKPlatformError.h"
#include "messages/LKServerText.h"
#include "messages/LKWrapped.h"

namespace {

// Message codes (the opening steps' are in LKEngineSteps.h).
enum : int {
    kRequestingAlbums = 7,
    kFoundAlbums = 8,
    kGettingInfo = 9,
    kProgressLabel = 11,
    kGettingTrack = 12,
    kNoMedia = 13,
    kClosing = 15,
    kRequestingInfo = 17,
    kRequestingPlaylists = 20,
    kFoundPlaylists = 21,
    kGettingPlaylistTracks = 22,
};

// What a track without media becomes: Type 1, 1 s.
constexpr int kNoMediaType = 1;
constexpr int kNoMediaLength = 1;
// The free-space message counts in units of 1000 bytes.
constexpr std::uint64_t kSpaceUnit = 1000;

}  // namespace

CLKImporter::CLKImporter(COutputSink& sink, const std::string& mediaPath)
    : CImporterBase(sink), res_(CMessageBases::importer), mediaPath_(mediaPath) {
    gateway_.SetAbortToken(&abort_);  // every wait ends at Ctrl-C
}

void CLKImporter::SetEncryption(bool encrypt, const std::string& password) {
    encrypt_ = encrypt;
    password_ = password;
    sink_.HidePassword(password);
}

void CLKImporter::CheckAbort(const CPellaxException* failure) const {
    abort_.ThrowIfAborted<CLKImporterException>(failure);
}

// Report packs its inserts into CResArgs and lands here, so any Report call can throw the abort
// right after its message is sent.
void CLKImporter::ReportV_(int type, int code, const CResArgs& args) {
    SendFormatted(res_, type, code, args);
    CheckAbort();
}

void CLKImporter::ConnectServer(const std::string& address) {
    RunWrappedPassing<CLKImporterException>(
        [&] {
            // OpenServer's own messages go through Report, so each of them is also a point where
            // an abort surfaces; other failures become code 2 naming the address.
            OpenServer(gateway_, sink_, address, true, true,
                       [this](int type, int code, const std::string& insert) { Report(type, code, insert); });
        },
        [&] { return CLKImporterException(CLKImporterCodes::kConnectFailed, address); });
}

void CLKImporter::Close() {
    // The closing message may throw the abort; the catch disconnects before rethrowing, so both
    // paths end disconnected.
    try {
        Report(kInfo, kClosing);
    } catch (...) {
        gateway_.Disconnect();
        throw;
    }
    gateway_.Disconnect();
}

template <typename Body>
void CLKImporter::Listing_(int code, bool closeTransfer, Body body) {
    try {
        RunWrappedPassing<CLKImporterException>(body, [code] { return CLKImporterException(code); });
    } catch (...) {
        // Album listings pass true and playlist listings pass false, so only the former close the
        // transfer connection before the failure goes on.
        if (closeTransfer) gateway_.CloseTransfer();
        throw;
    }
}

void CLKImporter::GetAlbums(CAlbumList& albums) {
    Listing_(CLKImporterCodes::kAlbumInfoFailed, true, [&] {
        Report(kInfo, kRequestingAlbums);
        CAlbumList unread;  // left out: copied without its CDDB id, it could never be matched again
        gateway_.GetBrowser().GetAlbums(albums, &unread);
        // Each unread album gets its own error line; the found count that follows covers only the
        // albums kept.
        for (const CAlbum& album : unread) Send(kError, CBrowser::UnreadIdText(album));
        Report(kInfo, kFoundAlbums, MessageCount(albums.size()));
    });
}

void CLKImporter::GetAlbumInfo(CAlbumList& albums) {
    Listing_(CLKImporterCodes::kAlbumInfoFailed, true, [&] {
        // MessageCount turns the size into the int used both as loop bound and in the messages;
        // for 3 albums the progress reads 1 of 3 through 3 of 3.
        const int count = MessageCount(albums.size());
        Report(kInfo, kRequestingInfo, count);
        for (int i = 0; i < count; ++i) {
            CAlbum& album = albums[static_cast<std::size_t>(i)];
            Report(kInfo, kGettingInfo, album.GetDisplayName(), i + 1, count);
            gateway_.GetBrowser().GetAlbumTracks(album);
        }
        // This closes the transfer only on success; on a failure Listing_, given true, closes it
        // instead.
        gateway_.CloseTransfer();
    });
}

void CLKImporter::ReadTracks(CAlbum& album, bool details) {
    // Unlike the listings, this sends no message and closes no connection; the header documents
    // code 3 as its only failure.
    RunWrapped(
        [&] {
            if (details) {
                gateway_.GetBrowser().GetAlbumTracks(album);
            } else {
                gateway_.GetBrowser().ListAlbumTracks(album);
            }
        },
        [] { return CLKImporterException(CLKImporterCodes::kAlbumInfoFailed); });
}

void CLKImporter::GetPlaylists(CPlaylistList& playlists) {
    Listing_(CLKImporterCodes::kPlaylistsFailed, false, [&] {
        Report(kInfo, kRequestingPlaylists);
        gateway_.GetBrowser().GetPlaylists(playlists);
        Report(kInfo, kFoundPlaylists, MessageCount(playlists.size()));
    });
}

void CLKImporter::GetPlaylistTracks(CPlaylistList& playlists) {
    Listing_(CLKImporterCodes::kPlaylistsFailed, false, [&] {
        for (CPlaylist& playlist : playlists) {
            Report(kInfo, kGettingPlaylistTracks, playlist.GetDisplayName());
            gateway_.GetBrowser().GetPlaylistTracks(playlist);
        }
    });
}

void CLKImporter::ImportAlbum(CAlbum& album) {
    CTrackList& tracks = album.GetTracks();
    try {
        RunWrappedPassing<COrvoEncryptException, CLKImporterException>(
            [&] {
                CheckSpace_(album);
                std::string label;
                res_.Format(label, kProgressLabel);
                const int count = MessageCount(tracks.size());
                for (int i = 0; i < count; ++i)
                    ImportTrack_(album, tracks[static_cast<std::size_t>(i)], i + 1, count, label);
            },
            [&] {
                return CLKImporterException(CLKImporterCodes::kImportFailed, LKServerText(album.GetTitle()));
            });
    } catch (const CPellaxException& e) {
        // Media is deleted before CheckAbort, so the files go even when the failure is turned into
        // the abort.
        tracks.DeleteMedia();  // an album that failed leaves none of its files
        // A failure that the user's abort brought about (a transfer or a wait it stopped, the
        // encryption's abort) is the importer's abort.
        CheckAbort(&e);
        throw;
    } catch (...) {
        tracks.DeleteMedia();
        throw;
    }
}

void CLKImporter::CheckSpace_(CAlbum& album) {
    // The need is the album's total plus its largest track; for example, 500,000,000 and
    // 40,000,000 bytes give 540,000,000, reported as 540000 units against free / 1000.
    const std::uint64_t need = album.GetTotalSize(false) + album.GetLargestTrackSize(false);
    std::uint64_t free = 0;
    // Only the drive root of the media path is measured; a failure to read it is code 4 carrying
    // the platform's error text.
    platform::Status s = platform::FreeSpace(platform::PathDriveRoot(mediaPath_), &free);
    if (!s) {
        CLKImporterException e(CLKImporterCodes::kImportFailed, LKServerText(album.GetTitle()));
        AppendPlatformError(e, s);
        throw e;
    }
    if (free < need)
        throw CLKImporterException(CLKImporterCodes::kNoSpace, need / kSpaceUnit, free / kSpaceUnit);
}

void CLKImporter::ImportTrack_(CAlbum& album, CTrack& track, int i, int count, const std::string& label) {
    // The path is set before the branch, so a track without media also gets one; i is 1-based.
    track.MakeMediaPath(mediaPath_, album.GetTitle(), i);
    if (track.GetHasMedia()) {
        Report(kInfo, kGettingTrack, track.GetDisplayName(), i, count);
        platform::File plain;  // what is to be encrypted arrives in a file with no name
        // When not encrypting, plain stays closed, so the fetch writes to the track's named file
        // and PrepareMedia_ reads it from there.
        if (encrypt_) OpenPlain_(album, track, &plain);
        FetchTrack_(album, track, label, plain);
        PrepareMedia_(album, track, std::move(plain));
        return;
    }
    Report(kInfo, kNoMedia, track.GetDisplayName(), i, count);
    // A track without media is given fixed values in place of fetched ones: Type 1, length 1 s,
    // and no media.
    track.SetType(kNoMediaType);
    track.SetLength(kNoMediaLength);
    track.SetHasMedia(false);
}

void CLKImporter::OpenPlain_(const CAlbum& album, const CTrack& track, platform::File* plain) {
    // The nameless file goes in the folder of the track's media file name.
    platform::Status s = plain->CreateNameless(platform::PathRemoveFileSpec(track.GetMedia().GetFileName()));
    if (s) return;
    CLKImporterException e(CLKImporterCodes::kImportFailed, LKServerText(album.GetTitle()));
    AppendPlatformError(e, s);
    throw e;
}

void CLKImporter::FetchTrack_(const CAlbum& album, CTrack& track, const std::string& label,
                              platform::File& plain) {
    // A track that has media on the server and cannot be fetched fails its album: an album with a
    // gap would be taken for whole by every later run.
    try {
        RunWrapped(
            [&] {
                gateway_.ConnectTransfer();
                CTransferForwarder forwarder(&sink_, label);
                gateway_.GetBrowser().FetchTrackMedia(track, &forwarder, plain.IsOpen() ? &plain : nullptr);
            },
            [&] {
                return CLKImporterException(CLKImporterCodes::kImportFailed, LKServerText(album.GetTitle()));
            });
    } catch (...) {
        // Closing the transfer and ending the progress line come before CheckAbort, so an abort
        // that happened during the fetch is thrown as code 1 after cleanup rather than as code 4.
        gateway_.CloseTransfer();
        sink_.Progress(label, kProgressEnd);
        CheckAbort();
        throw;
    }
    gateway_.CloseTransfer();
    sink_.Progress(label, kProgressEnd);
    // A track of no bytes arrives as no file at all: it gets an empty one, and goes as such (one
    // fetched into plain has it already).
    CFileMedia& media = track.GetMedia();
    if (!plain.IsOpen() && !platform::PathExists(media.GetFileName())) media.CreatePlaceholder(0);
}

void CLKImporter::PrepareMedia_(const CAlbum& album, CTrack& track, platform::File plain) {
    RunWrappedPassing<COrvoEncryptException>(
        [&] {
            // The size is discarded; the call only makes a missing file fail, and the wrapper
            // turns that failure into code 4.
            if (!plain.IsOpen()) track.GetMedia().GetSize();  // the file is there
            if (encrypt_) {
                // The serial number is fetched once and kept in password_, so later tracks and
                // albums reuse it.
                if (password_.empty()) password_ = gateway_.GetSerialNumber();
                EncryptMedia(track, std::move(plain), password_, &sink_);
            }
        },
        [&] {
            return CLKImporterException(CLKImporterCodes::kImportFailed, LKServerText(album.GetTitle()));
        });
}
