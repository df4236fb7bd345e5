// CBrowser: the application's view of one server's music library. It lists albums (with their CDDB
// identifiers), an album's tracks and the playlists through the connection's BrowseGateway, moves
// track files and creates artists, albums and tracks through the transfer connection's
// PlayerSession, and deletes tracks and albums. Every request blocks until its reply or its time-out
// (CLKSettings) and reports failures as CBrowserException. Attached by CGatewayConnection::Initialise,
// detached by its Disconnect; a request while detached fails with its code.
// Does not own the gateway, the transfer connection or the caller's records. Threads: the requests
// run on the main thread; the library calls the listener operations on the connection's receive
// thread, and they only record a copy of what they were given into the transaction under the
// request's command id. The main thread applies it after its wait, so a late reply never writes into
// a record the caller has released. While an abort token is lent, the user's abort ends any request
// (a wait, a player-message exchange) with CTransactionException 4 inside the request's failure; a
// player-message wait that ran out loses the server for good (CConnectionLink::LoseForGood), and
// one that the abort ended marks it abandoned. The player-session media part (track files, albums
// and tracks created) is in CBrowserMedia.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BrowseGWCB.h"
#include "connection/CTransaction.h"
#include "media/CAlbumList.h"
#include "media/CPlaylist.h"

class BrowseCacheIter;
class BrowseGateway;
class CAbortToken;
class CTransferConnection;
namespace platform {
class File;
class Status;
}  // namespace platform
namespace orvo {
class PlayerSession;
class TransferController;
}  // namespace orvo

class CBrowser : public BrowseGWCB {
  public:
    // The reason of a request's failure while no connection is attached.
    static constexpr const char* kNotConnected = "Not connected to the server";

    // The audio type of a server format code; 0 for a code outside 2-8.
    static int TypeOfFormat(int formatCode);
    // The server format code of an audio type; 0 for a type outside 1-7.
    static std::uint32_t FormatOfType(int type);

    CBrowser() = default;
    virtual ~CBrowser() = default;
    CBrowser(const CBrowser&) = delete;
    CBrowser& operator=(const CBrowser&) = delete;

    // Makes the transaction usable, follows the link of the gateway's connection (so nothing an
    // earlier connection completed answers a request, and a lost connection fails the waits at
    // once), stores the gateway, the transfer connection and the server's packed software version,
    // and becomes the gateway's listener when gateway is not null. Null pointers detach. *gateway and
    // *transfer must outlive the attachment.
    void Attach(BrowseGateway* gateway, CTransferConnection* transfer, std::uint32_t version);

    // Asked by every request from now on; null: none. Main thread; *token must outlive the lending.
    void SetAbortToken(const CAbortToken* token);

    // Replaces out by the server's albums (Title, Artist, Genre, ID, and the CDDBID the player
    // session reports, empty when it reports none). A CDDB id whose lookup failed is read once more,
    // on a fresh session when the failure dropped the one before (so no late answer is taken for
    // another album's); an album whose id still cannot be read goes to *unread instead (with unread
    // null it stays in out without its id). On failure out and *unread are left as they were.
    // Code 1, also when a fresh session cannot be opened (the text names the albums not looked up).
    void GetAlbums(CAlbumList& out, CAlbumList* unread = nullptr);
    // The error that an album of GetAlbums's unread list is left out, naming it.
    static std::string UnreadIdText(const CAlbum& album);
    // Replaces album's tracks by its first 999 tracks on the server, each with Name, ServerId,
    // HasMedia, Type and Length. Code 2, naming the album and the track being read.
    void GetAlbumTracks(CAlbum& album);
    // Replaces album's tracks by its first 999 tracks on the server (by its ID), each with Name,
    // ServerId and HasMedia as listed, without reading their details. Code 2, naming the album.
    void ListAlbumTracks(CAlbum& album);
    // Replaces out by the server's playlists (Name, Id), leaving out those whose name begins with
    // four 0xFF bytes. On failure out is left as it was. Code 13.
    void GetPlaylists(CPlaylistList& out);
    // Replaces playlist's TrackIds by the server ids of the tracks of the playlist with its Id, in
    // playlist order (at most the first 100). Does nothing while detached. Code 14, naming it.
    void GetPlaylistTracks(CPlaylist& playlist);
    // Downloads the audio of a track that has media into into, a file open for writing (one with no
    // name that the media's FileName stands for), or, with into null, into the media's FileName;
    // nothing for a track without media. On failure a partial file at the media's FileName is
    // removed (into stays the caller's as it is). Code 3. *controller and *into are borrowed.
    void FetchTrackMedia(CTrack& track, orvo::TransferController* controller, platform::File* into = nullptr);
    // Creates album's artist and album on the server, after checking that no album with its CDDBID
    // exists and that the free space exceeds its size estimate; sets ArtistID and ID (the new
    // server's ids) and the lookup information. Codes 4-7, 11, 12.
    void CreateAlbum(CAlbum& album);
    // Creates track on album (created by CreateAlbum) and uploads from, a file open for reading that
    // holds the track's audio, or, with from null, its media's file, or a 16000-byte placeholder for
    // a track without media; sets its ServerId. Code 8, or CFileMediaException when the media's file
    // cannot be measured. *controller and *from are borrowed.
    void AddTrack(CAlbum& album, CTrack& track, orvo::TransferController* controller,
                  const platform::File* from = nullptr);
    // Deletes the track with track's ServerId. Code 9.
    void DeleteTrack(const CTrack& track);
    // Deletes the album with album's ID and its tracks. Code 10.
    void DeleteAlbum(const CAlbum& album);
    // Whether the server holds an album with album's CDDBID; false while detached.
    bool AlbumExists(const CAlbum& album);
    // Sets the Title, Artist and Genre of the server's album with album's ID. Code 15 (no text).
    void AlterAlbum(const CAlbum& album);

    BrowseGateway* GetBrowseGateway() const { return browseGateway_; }
    CTransferConnection* GetTransferConnection() const { return transfer_; }
    std::uint32_t GetServerVersion() const { return serverVersion_; }

    // Listener operations (receive thread).
    void BGCB_ack_delete(int cmdId, GWCmdResult result) override;
    void BGCB_ack_alter(int cmdId, GWCmdResult result) override;
    void BGCB_ack_list_media(int cmdId, GWCmdResult result, uint32_t count,
                             std::vector<BrowseItem>& entries) override;
    void BGCB_ack_list_playlist(int cmdId, GWCmdResult result, uint32_t count,
                                std::vector<BrowseItem>& entries) override;
    void BGCB_ack_media_tracks(int cmdId, GWCmdResult result, bool eof,
                               std::vector<BrowseItem>* entries) override;
    void BGCB_ack_track(int cmdId, GWCmdResult result, const BrowseItem& track, const std::string& artist,
                        const std::string& type, const RcHMS& length, int compr, bool full,
                        const BrowseItem& album, const RcHMS& albumLength, uint32_t total) override;
    // A browse list's completion: the playlist cursor's load. The cursor itself stays the main
    // thread's, which releases it after its wait, so a late completion never meets a released list.
    void BGCB_ack_iter(int cmdId, int op, int result, const GWCmdResult& r) override;

  private:
    // What the list listeners record: a copy of the entries of a successful listing.
    using Entries = std::vector<BrowseItem>;
    // What BGCB_ack_track records for a successful read.
    struct TrackDetail {
        int compr = 0;              // the server's format code
        unsigned seconds = 0;       // whole seconds of the length
        unsigned microseconds = 0;  // the rest of the length
    };

    // Runs body, a remote-control request and its wait; any failure, and a missing gateway, throws
    // failure()'s exception with the inner text.
    template <typename Body, typename Make>
    void Request_(Body body, Make failure);
    // Records a listing's entries when it succeeded, and completes it.
    void CompleteListing_(int cmdId, const GWCmdResult& result, const Entries& entries);
    // Whether a gateway is attached together with a transfer connection for the player messages.
    bool AttachedWithTransfer_() const;
    // Into *host, the path the player session opens for media: file's own (the open file itself,
    // whatever its name) when file is not null, else the host path of the media's FileName.
    static platform::Status HostPath_(const CFileMedia& media, const platform::File* file, std::string* host);
    // REQUIRES: a transfer connection.
    orvo::PlayerSession& Session_() const;
    // Sets *cddbId to the album's CDDB identifier when the player session reports one; false when
    // the lookup failed (not for an album the server says has none).
    bool LookUpCddbId_(std::uint32_t albumId, std::string* cddbId) const;
    // Reads the CDDB ids of the albums at *missing once more, each on a live session (opened afresh
    // when the one before has gone); leaves in *missing those still not read. Returns false, with
    // *missing naming those not looked up, when a fresh session cannot be opened.
    bool ReadMissingIds_(CAlbumList& albums, std::vector<std::size_t>* missing);
    // Whether the abort token says the user has aborted.
    bool Aborted_() const;
    // After a player-message operation failed: CTransactionException 4 when the user has aborted,
    // with the link marked abandoned (the abort ended a wait on the server, whether the session
    // dropped or a transfer stopped in step).
    void ThrowIfAborted_() const;
    // After a player-message operation failed: the user's abort ends the request (ThrowIfAborted_);
    // a wait that ran out loses the server for good.
    void SessionFailed_() const;
    // Why a player-message operation on a destination failed: that the server did not answer in
    // time after a wait that ran out, else the session's text.
    std::string SessionReason_() const;
    // Lists album's tracks into it, then reads each one's details, keeping *current on the track
    // being read.
    void ListTracks_(CAlbum& album);
    void ReadTracks_(CAlbum& album, const CTrack** current);
    // Loads the playlist cursor and appends its entries' ids to *ids.
    void ReadPlaylist_(std::vector<std::uint32_t>* ids);
    // Releases the playlist cursor, if one is held, and clears it.
    void ReleasePlaylistCursor_();

    CTransaction transaction_;                   // the wait of every request made here
    CTransferConnection* transfer_ = nullptr;    // carries the player messages; not owned
    BrowseGateway* browseGateway_ = nullptr;     // null until attached; not owned
    std::uint32_t serverVersion_ = 0;            // packed one byte a part, major on top
    BrowseCacheIter* playlistCursor_ = nullptr;  // one reference held while GetPlaylistTracks runs
    const CAbortToken* abort_ = nullptr;         // asked by the requests; null: not abortable; not owned
};
