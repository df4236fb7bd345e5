#include "connection/CBrowser.h"

#include <any>
#include <stdexcept>

#include "BrowseGateway.h"
#include "BrowsePLTracks.h"
#include "PlayerSession.h"
#include "connection/CBrowserException.h"
#include "connection/CConnectionLink.h"
#include "connection/CGatewaySocket.h"
#include "connection/CTransactionException.h"
#include "connection/CTransferConnection.h"
#include "messages/LKReason.h"
#include "messages/LKServerText.h"
#include "messages/LKWrapped.h"
#include "output/CAbortToken.h"
#include "settings/CLKSettings.h"

namespace {

// Server audio format code and CTrack type, both ways.
struct FormatType {
    int format;
    int type;
};
constexpr FormatType kFormatTypes[] = {{2, 4}, {3, 1}, {4, 2}, {5, 3}, {6, 5}, {7, 6}, {8, 7}};

// The whole of a list, from its first entry.
constexpr std::uint32_t kListFrom = 1;
constexpr std::uint32_t kWholeList = 999999;
// The most tracks of one album that are listed.
constexpr std::uint32_t kAlbumTrackCount = 999;
// The CDDB identifier's buffer, and the size the session is told it has.
constexpr std::uint32_t kCddbBufferBytes = 10000;
constexpr std::uint32_t kCddbBufferSize = 9999;
// A playlist whose name begins with these four bytes is not listed.
constexpr const char kHiddenPlaylist[] = "\xFF\xFF\xFF\xFF";

// The reason of a player-message request whose answer did not come within its wait.
constexpr const char* kNoAnswer = "The server did not answer in time";

unsigned RequestWaitMs() {
    return CLKSettings::Get().requestWaitMs;
}

// e with the not-connected text appended, as an inner error's would be.
CBrowserException Detached(CBrowserException e) {
    e.AppendReason(CBrowser::kNotConnected);
    return e;
}

// The reason of an album list whose CDDB ids could not all be read; titles in list order.
std::string UnreadIdsText(const std::vector<std::string>& titles) {
    if (titles.size() == 1) return "LKE: Could not read the CDDB id of album '" + titles.front() + "'";
    return "LKE: Could not read the CDDB ids of " + std::to_string(titles.size()) + " albums, the first '" +
           titles.front() + "'";
}

}  // namespace

int CBrowser::TypeOfFormat(int formatCode) {
    for (const FormatType& row : kFormatTypes) {
        if (row.format == formatCode) return row.type;
    }
    return 0;
}

std::uint32_t CBrowser::FormatOfType(int type) {
    for (const FormatType& row : kFormatTypes) {
        if (row.type == type) return static_cast<std::uint32_t>(row.format);
    }
    return 0;
}

void CBrowser::Attach(BrowseGateway* gateway, CTransferConnection* transfer, std::uint32_t version) {
    transaction_.Create();
    transaction_.Follow(gateway != nullptr ? CGatewaySocket::LinkOf(gateway->gateway()) : nullptr);
    browseGateway_ = gateway;
    transfer_ = transfer;
    if (gateway != nullptr) gateway->setCallback(this);
    serverVersion_ = version;
}

template <typename Body, typename Make>
void CBrowser::Request_(Body body, Make failure) {
    if (browseGateway_ == nullptr) throw Detached(failure());
    RunWrapped(body, failure);
}

bool CBrowser::AttachedWithTransfer_() const {
    return browseGateway_ != nullptr && transfer_ != nullptr;
}

orvo::PlayerSession& CBrowser::Session_() const {
    return transfer_->Session();
}

void CBrowser::SetAbortToken(const CAbortToken* token) {
    abort_ = token;
    transaction_.SetAbortToken(token);
}

bool CBrowser::Aborted_() const {
    return abort_ != nullptr && abort_->IsAborted();
}

void CBrowser::ThrowIfAborted_() const {
    if (!Aborted_()) return;
    // The abort ended a wait on the server: a transfer it stopped in step proves no more than one
    // it dropped that the server still answers (a frozen one takes the abort chunk into its buffers).
    if (CConnectionLink* link = transaction_.Followed()) link->Abandon();
    throw CTransactionException(CTransactionCodes::kAborted);
}

void CBrowser::SessionFailed_() const {
    ThrowIfAborted_();
    if (transfer_ == nullptr || !Session_().timedOut()) return;
    if (CConnectionLink* link = transaction_.Followed()) link->LoseForGood();
}

std::string CBrowser::SessionReason_() const {
    return Session_().timedOut() ? std::string(kNoAnswer) : LKPlayerErrorText(Session_().lastError());
}

std::string CBrowser::UnreadIdText(const CAlbum& album) {
    return CBrowserException(CBrowserCodes::kIdLeftOut, LKServerText(album.GetTitle())).GetMessage();
}

void CBrowser::GetAlbums(CAlbumList& out, CAlbumList* unread) {
    CAlbumList albums;
    std::vector<std::size_t> missing;  // positions in albums of those whose CDDB id was not read
    bool opened = true;                // a fresh session could be opened when one was needed
    Request_(
        [&] {
            Entries entries;
            int id = browseGateway_->doCacheListMedia("", false, kListFrom, kWholeList);
            transaction_.Wait(id, RequestWaitMs(), &entries);
            // The lookups follow the wait, so their time does not count against the list's. A session
            // closed from the start gives no ids; one that fails on the way is read again.
            const bool lookUp = transfer_ != nullptr && Session_().isConnected();
            albums.reserve(entries.size());
            for (const BrowseItem& entry : entries) {
                CAlbum album;
                album.SetTitle(entry.name);
                album.SetGenre(entry.genre);
                album.SetArtist(entry.artist);
                album.SetID(entry.id);
                std::string cddbId;
                if (lookUp && !LookUpCddbId_(entry.id, &cddbId)) {
                    ThrowIfAborted_();
                    missing.push_back(albums.size());
                }
                album.SetCDDBID(cddbId);
                albums.push_back(std::move(album));
            }
            if (!missing.empty()) opened = ReadMissingIds_(albums, &missing);
        },
        [] { return CBrowserException(CBrowserCodes::kAlbumListFailed); });
    if (!opened) {
        std::vector<std::string> titles;
        for (std::size_t i : missing) titles.push_back(LKServerText(albums[i].GetTitle()));
        CBrowserException e(CBrowserCodes::kAlbumListFailed);
        e.AppendReason(UnreadIdsText(titles));
        throw e;
    }
    if (unread != nullptr) {
        CAlbumList kept, left;
        std::size_t next = 0;  // in missing, which is in list order
        for (std::size_t i = 0; i < albums.size(); ++i) {
            const bool isMissing = next < missing.size() && missing[next] == i;
            if (isMissing) ++next;
            (isMissing ? left : kept).push_back(std::move(albums[i]));
        }
        albums = std::move(kept);
        *unread = std::move(left);
    }
    out = std::move(albums);
}

bool CBrowser::ReadMissingIds_(CAlbumList& albums, std::vector<std::size_t>* missing) {
    std::vector<std::size_t> still;
    for (std::size_t k = 0; k < missing->size(); ++k) {
        const std::size_t i = (*missing)[k];
        if (!Session_().isConnected() && transfer_->Reconnect() != orvo::PlayerSession::kOk) {
            SessionFailed_();
            still.insert(still.end(), missing->begin() + static_cast<std::ptrdiff_t>(k), missing->end());
            *missing = std::move(still);
            return false;
        }
        std::string cddbId;
        if (LookUpCddbId_(albums[i].GetID(), &cddbId)) {
            albums[i].SetCDDBID(cddbId);
        } else {
            ThrowIfAborted_();
            still.push_back(i);
        }
    }
    *missing = std::move(still);
    return true;
}

bool CBrowser::LookUpCddbId_(std::uint32_t albumId, std::string* cddbId) const {
    std::string buffer(kCddbBufferBytes, '\0');
    const int result = Session_().getCddbId(albumId, buffer.data(), kCddbBufferSize);
    if (result == orvo::PlayerSession::kOk) *cddbId = buffer.c_str();
    // The server's answers that the album has no id, or one too long to keep, are lookups done.
    return result == orvo::PlayerSession::kOk || result == orvo::PlayerSession::kCddbNotFound ||
           result == orvo::PlayerSession::kCddbBadType || result == orvo::PlayerSession::kCddbBufferTooSmall;
}

void CBrowser::GetAlbumTracks(CAlbum& album) {
    const CTrack* current = nullptr;  // the track being read; none while the list is read
    Request_(
        [&] {
            ListTracks_(album);
            ReadTracks_(album, &current);
        },
        [&] {
            return CBrowserException(CBrowserCodes::kTrackInfoFailed, LKServerText(album.GetTitle()),
                                     current != nullptr ? current->GetName() : std::string(" "));
        });
}

void CBrowser::ListAlbumTracks(CAlbum& album) {
    Request_([&] { ListTracks_(album); },
             [&] {
                 return CBrowserException(CBrowserCodes::kTrackInfoFailed, LKServerText(album.GetTitle()),
                                          std::string(" "));
             });
}

void CBrowser::ListTracks_(CAlbum& album) {
    CTrackList& tracks = album.GetTracks();
    tracks.clear();
    Entries entries;
    int id = browseGateway_->searchMediaTracks(album.GetID(), kListFrom, kAlbumTrackCount, true);
    transaction_.Wait(id, CLKSettings::Get().trackListWaitMs, &entries);
    for (const BrowseItem& entry : entries) {
        CTrack track;
        track.SetName(entry.name);
        track.SetServerId(entry.id);
        track.SetHasMedia(entry.media);
        tracks.push_back(std::move(track));
    }
}

void CBrowser::ReadTracks_(CAlbum& album, const CTrack** current) {
    for (CTrack& track : album.GetTracks()) {
        *current = &track;
        TrackDetail detail;
        transaction_.Wait(browseGateway_->searchTrack(track.GetServerId(), false), RequestWaitMs(), &detail);
        track.SetType(TypeOfFormat(detail.compr));
        track.SetLength(static_cast<int>(detail.seconds));
        if (detail.seconds == 0 && detail.microseconds == 0) track.SetHasMedia(false);
    }
}

void CBrowser::GetPlaylists(CPlaylistList& out) {
    Request_(
        [&] {
            Entries entries;
            int id = browseGateway_->doCacheListPlaylists("", false, kListFrom, kWholeList);
            transaction_.Wait(id, RequestWaitMs(), &entries);
            CPlaylistList playlists;
            for (const BrowseItem& entry : entries) {
                if (entry.name.compare(0, 4, kHiddenPlaylist) == 0) continue;
                CPlaylist playlist;
                playlist.SetName(entry.name);
                playlist.SetId(entry.id);
                playlists.push_back(std::move(playlist));
            }
            out = std::move(playlists);
        },
        [] { return CBrowserException(CBrowserCodes::kPlaylistsFailed); });
}

void CBrowser::GetPlaylistTracks(CPlaylist& playlist) {
    if (browseGateway_ == nullptr) return;
    RunWrapped(
        [&] {
            std::vector<std::uint32_t>& ids = playlist.GetTrackIds();
            ids.clear();
            playlistCursor_ = browseGateway_->createPLTracks(playlist.GetId(), "", false);
            try {
                ReadPlaylist_(&ids);
            } catch (...) {
                ReleasePlaylistCursor_();
                throw;
            }
            ReleasePlaylistCursor_();
        },
        [&] {
            return CBrowserException(CBrowserCodes::kPlaylistTracksFailed, LKServerText(playlist.GetName()));
        });
}

void CBrowser::ReadPlaylist_(std::vector<std::uint32_t>* ids) {
    const int id = playlistCursor_->resynch();
    // The failures without a text of their own end as code 14 alone (RunWrapped appends nothing).
    if (id < 0) throw std::runtime_error("not sent");
    transaction_.Wait(id, RequestWaitMs());
    int n = 0;
    if (playlistCursor_->getCount(n) != 0) throw std::runtime_error("not loaded");
    // The entries are numbered 1 to n, so each jump selects the next one.
    for (int k = 1; k <= n; ++k) {
        BrowseItem item;
        if (playlistCursor_->jumpNum(static_cast<std::uint32_t>(k)) != 0 ||
            playlistCursor_->getCurrent(item) != 0)
            throw std::runtime_error("entry missing");
        ids->push_back(item.id);
    }
}

void CBrowser::ReleasePlaylistCursor_() {
    if (playlistCursor_ == nullptr) return;
    playlistCursor_->Release();  // its own requests still hold it while they run
    playlistCursor_ = nullptr;
}

void CBrowser::DeleteTrack(const CTrack& track) {
    Request_(
        [&] { transaction_.Wait(browseGateway_->deleteTrack(track.GetServerId()), RequestWaitMs()); },
        [&] { return CBrowserException(CBrowserCodes::kDeleteTrackFailed, LKServerText(track.GetName())); });
}

void CBrowser::DeleteAlbum(const CAlbum& album) {
    Request_(
        [&] {
            transaction_.Wait(browseGateway_->deleteMedia(album.GetID(), true),
                              CLKSettings::Get().albumEditWaitMs);
        },
        [&] { return CBrowserException(CBrowserCodes::kDeleteAlbumFailed, LKServerText(album.GetTitle())); });
}

void CBrowser::AlterAlbum(const CAlbum& album) {
    Request_(
        [&] {
            int id = browseGateway_->alterMedia(album.GetID(), album.GetTitle(), album.GetArtist(),
                                                album.GetGenre());
            transaction_.Wait(id, CLKSettings::Get().albumEditWaitMs);
        },
        [] { return CBrowserException(CBrowserCodes::kAlterAlbumFailed); });
}

void CBrowser::CompleteListing_(int cmdId, const GWCmdResult& result, const Entries& entries) {
    transaction_.Complete(cmdId, result, result.num == 0 ? std::any(entries) : std::any());
}

void CBrowser::BGCB_ack_iter(int cmdId, int /*op*/, int /*result*/, const GWCmdResult& r) {
    transaction_.Complete(cmdId, r);
}

void CBrowser::BGCB_ack_delete(int cmdId, GWCmdResult result) {
    transaction_.Complete(cmdId, result);
}

void CBrowser::BGCB_ack_alter(int cmdId, GWCmdResult result) {
    transaction_.Complete(cmdId, result);
}

void CBrowser::BGCB_ack_list_media(int cmdId, GWCmdResult result, uint32_t /*count*/,
                                   std::vector<BrowseItem>& entries) {
    CompleteListing_(cmdId, result, entries);
}

void CBrowser::BGCB_ack_list_playlist(int cmdId, GWCmdResult result, uint32_t /*count*/,
                                      std::vector<BrowseItem>& entries) {
    CompleteListing_(cmdId, result, entries);
}

void CBrowser::BGCB_ack_media_tracks(int cmdId, GWCmdResult result, bool /*eof*/,
                                     std::vector<BrowseItem>* entries) {
    CompleteListing_(cmdId, result, entries != nullptr ? *entries : Entries());
}

void CBrowser::BGCB_ack_track(int cmdId, GWCmdResult result, const BrowseItem& /*track*/,
                              const std::string& /*artist*/, const std::string& /*type*/, const RcHMS& length,
                              int compr, bool /*full*/, const BrowseItem& /*album*/,
                              const RcHMS& /*albumLength*/, uint32_t /*total*/) {
    std::any detail;
    if (result.num == 0) detail = TrackDetail{compr, length.totalSeconds(), length.microseconds()};
    transaction_.Complete(cmdId, result, std::move(detail));
}
