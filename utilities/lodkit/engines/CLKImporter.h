// CLKImporter: the engine that reads from a source server. It connects (with the transfer
// connection), lists the albums and their tracks, and copies an album's track files into folders
// under its media path, encrypting each when asked (by default with the server's serial number):
// a file to be encrypted is downloaded into a file with no name and encrypted from there.
// Every message it sends is followed by a check for the user's abort (CLKImporterException 1), and
// every wait of its connection ends at the abort too.
// Owns its server connection; borrows the sink. Main thread only.
#pragma once

#include <string>

#include "File.h"
#include "connection/CGatewayConnection.h"
#include "engines/CImporterBase.h"
#include "media/CPlaylist.h"
#include "messages/CLKResString.h"

class CLKImporter : public CImporterBase {
  public:
    // sink must outlive this object. mediaPath is the folder under which album folders go.
    CLKImporter(COutputSink& sink, const std::string& mediaPath);
    // The connection's destructor disconnects.
    ~CLKImporter() override = default;
    CLKImporter(const CLKImporter&) = delete;
    CLKImporter& operator=(const CLKImporter&) = delete;

    // Whether fetched files are encrypted, and with which password; an empty one becomes the
    // server's serial number at the first file. The password is hidden from the log.
    void SetEncryption(bool encrypt, const std::string& password) override;
    void SetMediaPath(const std::string& path) { mediaPath_ = path; }
    CGatewayConnection& GetGateway() { return gateway_; }

    // Connects to the server at address with its transfer connection, wakes it (a failure to is
    // a warning) and initialises the session. The serial number is hidden from the log.
    // Throws CLKImporterException 1 (abort) or 2.
    void ConnectServer(const std::string& address);
    // Says so, then disconnects.
    void Close();
    // Whether the server stopped answering in time: it is not asked again in this run.
    bool IsServerLost() const { return gateway_.IsLost(); }

    // Replaces albums by the server's albums; one whose CDDB id cannot be read is left out with an
    // error naming it. Throws CLKImporterException 1 or 3; closes the transfer connection first.
    void GetAlbums(CAlbumList& albums) override;
    // Reads every album's tracks, then closes the transfer connection. Throws
    // CLKImporterException 1 or 3; closes the transfer connection first.
    void GetAlbumInfo(CAlbumList& albums) override;
    // Checks the local free space, then fetches (and encrypts) each track's file into
    // mediaPath\<Title>\. A track without media becomes one of Type 1, 1 s; a track with media
    // whose file cannot be fetched fails the album; one of no bytes gets an empty file. On every
    // failure the album's files are deleted: CLKImporterException 1 (abort, also when a failure
    // came of it, the encryption's abort included), 5 (space) or 4, or COrvoEncryptException from
    // the encryption.
    void ImportAlbum(CAlbum& album) override;
    // Replaces album's tracks by its tracks on the server: as listed (names, ids, media flags), or
    // with details also their types and lengths, as GetAlbumInfo reads them. Throws
    // CLKImporterException 3.
    void ReadTracks(CAlbum& album, bool details);
    // Replaces playlists by the server's playlists. Throws CLKImporterException 1 or 6.
    virtual void GetPlaylists(CPlaylistList& playlists);
    // Replaces each playlist's TrackIds by its tracks' server ids, in order. Throws
    // CLKImporterException 1 or 6.
    virtual void GetPlaylistTracks(CPlaylistList& playlists);

    // Formats message code with the inserts and sends it as type, then CheckAbort.
    template <typename... Inserts>
    void Report(int type, int code, const Inserts&... inserts) {
        ReportV_(type, code, CResArgs{CResArg(inserts)...});
    }

    // The importer's rule for the user's abort, asked after each of its messages: throws
    // CLKImporterException 1 (CLKImporterCodes::kAborted) when the user has aborted, or when failure
    // (one caught while it worked; null: none) is the user's abort. A command whose import the
    // abort ends (Backup, after each album's catalogue) asks it too.
    void CheckAbort(const CPellaxException* failure = nullptr) const;

  private:
    void ReportV_(int type, int code, const CResArgs& args);
    // Runs a listing; failures become code (a CLKImporterException passes), after the transfer
    // connection is closed when closeTransfer.
    template <typename Body>
    void Listing_(int code, bool closeTransfer, Body body);
    // Throws code 5 when the media path's drive lacks the album's estimate plus its largest
    // track's, code 4 when its free space cannot be read.
    void CheckSpace_(CAlbum& album);
    // Fetches track i of count into its file and prepares it; a track without media is said so and
    // marked. A track with media whose file cannot be had fails the album (code 4).
    void ImportTrack_(CAlbum& album, CTrack& track, int i, int count, const std::string& label);
    // Opens *plain, a file with no name in the track's album folder, for a download that is to be
    // encrypted: a kill never leaves a plain track with a name. A failure is code 4 with its text.
    void OpenPlain_(const CAlbum& album, const CTrack& track, platform::File* plain);
    // Downloads the file (into plain when it is open) and ends the progress line; a failure is
    // code 4 with its text, or code 1 when the user aborted meanwhile.
    void FetchTrack_(const CAlbum& album, CTrack& track, const std::string& label, platform::File& plain);
    // Checks that the file is there and encrypts it (from plain, taken over, when it is open) when
    // asked; otherwise code 4. COrvoEncryptException passes.
    void PrepareMedia_(const CAlbum& album, CTrack& track, platform::File plain);

    CLKResString res_;            // messages 50-71
    CGatewayConnection gateway_;  // the session with the source server
    std::string mediaPath_;       // album folders and track files go under it
    bool encrypt_ = false;        // whether fetched files are encrypted
    std::string password_;        // empty: the serial number, taken at the first encryption
};
