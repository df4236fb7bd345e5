// CLKRestore: the Restore command. It writes a backup set to one destination server: decrypts and
// reads the catalogue, leaves out the albums the destination holds already, and uploads each album
// through the exporter, each track's file opened just before its upload: decrypted into a file with
// no name in a private folder under the restore drive, or, with decrypt off (the plain catalogue
// "Backup.xml"), as it is. Before an album begins, its files are sized for the restore drive's
// room (AlbumSize), album by album as each comes. Only files below a folder "Orvo Server Backup"
// of the set are read, each through one opening, every folder from the drive's root (for a host path, from
// "/") down reached through no link, as a regular file with one link; when the set's first drive was a host
// path, its files are read below the set's folder wherever Backup wrote them, so a moved set restores. A
// track without a file goes as a placeholder made in the private folder (0700), which the exporter removes
// again; that folder and everything in it goes at the end, also after a failure, and one left by an earlier
// run is named in a warning. An album with media none of whose files can be sent is not made on the
// destination. Nothing is ever written into the backup set, nor at a name the catalogue gives. The user's
// abort ends a restore as its exporter's abort (CLKExporterException 1), by the exporter's rule: also an
// abort the catalogue, the decryption or a wait met. Borrows the sink; owns its exporter. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/CAlbumList.h"
#include "messages/CLKResString.h"
#include "output/CReporter.h"

namespace platform {
class File;
}
class CLKExporter;
class CLKRestoreFolder;
class COrvoEncrypt;

class CLKRestore : public CReporter {
  public:
    // sink must outlive this object.
    explicit CLKRestore(COutputSink& sink);
    ~CLKRestore() override;
    CLKRestore(const CLKRestore&) = delete;
    CLKRestore& operator=(const CLKRestore&) = delete;

    // Whether the set is decrypted; true until set. REQUIRES: called before SetBackupDrive.
    void SetDecrypt(bool decrypt) { decrypt_ = decrypt; }
    // The backup file becomes the catalogue of the set whose first drive is drive: "Backup.enc"
    // (or, without decrypting, "Backup.xml") in the backup folder at the root of that drive.
    void SetBackupDrive(const std::string& drive);
    void SetDestination(const std::string& destination) { destination_ = destination; }
    // The decryption password; empty: the destination's serial number.
    void SetPassword(const std::string& password) { password_ = password; }
    // Where the private folder of decrypted files goes; empty: the current folder.
    void SetRestoreDrive(const std::string& drive) { restoreDrive_ = drive; }
    const std::string& GetBackupFile() const { return backupFile_; }
    const std::string& GetRestoreDrive() const { return restoreDrive_; }

    // The bytes available on the restore drive, 0 when that cannot be read. A lone letter gets
    // ":" first and an empty restore drive becomes the current folder; both changes are kept.
    uint64_t GetRestoreDriveFreeSpace();

    // Runs the restore. Throws what connecting throws (CLKExporterException), failures to decrypt
    // (COrvoEncryptException), load or read the catalogue (CBackupXMLException; a catalogue that
    // does not decrypt to XML at all says the password may be wrong), a private folder that cannot
    // be made (CFileMediaException 7), and the user's abort (CLKExporterException 1). REQUIRES: not
    // run before.
    void Run();

    // The bytes album takes on the restore drive: the sizes of the backed-up files of the tracks
    // that will be sent (each with media, a length that a track file can hold and its file in the
    // set, as the catalogue names them), each opened for its size and closed again, reporting
    // nothing. A track without such a file counts nothing. Asks for the user's abort every few
    // thousand tracks (CLKExporterException 1).
    uint64_t AlbumSize(const CAlbum& album);

    // The name of the placeholder of a track whose backed-up file is backedUp: the last part
    // of that path without its extension, made one safe file name (no separator, no "..", never
    // empty), plus ".wav" for Type 4 and ".mp3" for any other.
    static std::string DecryptedName(const std::string& backedUp, int type);

    // Formats message code with the inserts and sends it as type.
    template <typename... Inserts>
    void Report(int type, int code, const Inserts&... inserts) {
        SendFormatted(res_, type, code, CResArgs{CResArg(inserts)...});
    }

  private:
    // Applies the restore drive's defaults (GetRestoreDriveFreeSpace).
    void NormaliseRestoreDrive_();
    // The restore's rule for the user's abort, its exporter's (CLKExporter::CheckAbort): throws
    // CLKExporterException 1 when the user has aborted, or failure (null: none) is the user's abort.
    void CheckAbort_(const CPellaxException* failure = nullptr) const;
    // The albums of the catalogue, decrypted in memory when decrypting. The catalogue must lie in
    // the set's backup folder (LKSplitSetPath), else CBackupXMLException 9.
    CAlbumList ReadCatalogue_();
    // A set moves as a drive does: when the catalogue's first file name (of the first track that
    // has one) lies below a host path as Backup writes one (LKSetHostRoot), the files below that
    // path are named below the set's backup folder, the one given to SetBackupDrive, wherever
    // Backup wrote them, unless that folder holds no album folder of that path (HoldsAlbumOf): a
    // first drive that held the catalogue alone. A file missing there is its track's. Every other
    // name stays as it is (a drive letter's, another host path's). Asks the sink for the user's
    // abort every few thousand tracks (CLKExporterException 1).
    void MoveFirstHostRoot_(CAlbumList& albums);
    // Whether folder holds anything at the name of an album folder of a file of albums below the
    // host path from, as it lies once moved there (LKMovedSetPath). Asks for the user's abort as
    // MoveFirstHostRoot_.
    bool HoldsAlbumOf(const CAlbumList& albums, const std::string& from, const std::string& folder);
    // One track of the album being restored (defined with the command).
    struct TrackSource;
    using TrackSources = std::vector<TrackSource>;
    // The one place a track's file is opened: into source.opened (true at once when it is open
    // already), the backed-up file of track k, when the track has media and a length that a track
    // file can hold, and the file lies below a backup folder of the set, a regular file with one
    // link reached through no link from its drive's root (a host path's from "/"). Otherwise a
    // track with media is reported (as a missing file, with the reason when it is there but
    // refused), and the track goes without media: its failure is reported once.
    bool OpenTrackFile_(CTrack& track, int k, TrackSource& source);
    // Restores albums, each once its room on the restore drive is checked: the largest album sized
    // so far (AlbumSize) must fit what the drive had free when the albums began, else Error 7 and
    // no further album. Throws as RestoreAlbum_.
    void RestoreAlbums_(CLKExporter& exporter, CLKRestoreFolder& folder, CAlbumList& albums);
    // Restores album n of count; a failure is reported, except the user's abort, which ends the
    // restore (CheckAbort_), and a destination lost. An album that has tracks with media but not one
    // file to send is reported and not made.
    void RestoreAlbum_(CLKExporter& exporter, COrvoEncrypt& decryptor, CLKRestoreFolder& folder,
                       CAlbum& album, int n, int count);
    // The album's tracks' sources: each track's backed-up file, taken from its media (the catalogue's
    // names leave the tracks: each is named by the file it is sent from, or by its placeholder, when
    // its turn comes), and a placeholder name no other track of tracks has.
    static TrackSources TakeSources(CTrackList& tracks);
    // The part of RestoreAlbum_ that can fail: refuses impossible lengths, proves the album's files
    // where it replaces an incomplete copy, opens the first file to send and exports the album
    // (*fetched true from then on);
    // false, and nothing made, when the album has tracks with media but not one file to send.
    bool SendAlbum_(CLKExporter& exporter, COrvoEncrypt& decryptor, CLKRestoreFolder& folder, CAlbum& album,
                    TrackSources& sources, bool* fetched);
    // Opens the file of the first track of tracks that has one to send (OpenTrackFile_; the tracks
    // before it are reported and go without media) and returns its index; tracks.size() when none has.
    size_t OpenFirstFile_(CTrackList& tracks, TrackSources& sources);
    // Readies track k of count for its upload from source: its file opened (OpenTrackFile_), when
    // decrypting decrypted into a file with no name in folder, and returned, for the upload to send
    // from. A track without a file to send is named its placeholder in folder, and a closed File
    // returned. Throws COrvoEncryptException.
    platform::File OpenTrack_(COrvoEncrypt& decryptor, CLKRestoreFolder& folder, CTrack& track,
                              TrackSource& source, int k, int count);
    // Before an album is exported: a track whose length no track file can hold (CTrack::
    // HasPossibleLength) is reported when it has media and goes as a placeholder, its length 0 until
    // the exporter gives it the placeholder's.
    void RefuseImpossibleLengths_(CTrackList& tracks, TrackSources& sources);
    // Before an album that replaces an incomplete copy is exported: opens (and decrypts, into a
    // file with no name that is then dropped) every backed-up file of album, so that the copy goes
    // only once the album is in hand; a track whose file is not there goes without media (the
    // album is then not whole). Throws COrvoEncryptException.
    void ProveTracks_(COrvoEncrypt& decryptor, CLKRestoreFolder& folder, CAlbum& album,
                      TrackSources& sources);
    // A new file with no name in folder, for a decrypted track. Throws COrvoEncryptException.
    platform::File CreatePlain_(CLKRestoreFolder& folder);

    std::unique_ptr<CLKExporter> exporter_;  // to the destination
    CLKResString res_;                       // messages 247-256
    std::string backupFile_;                 // the catalogue of the set
    std::string destination_;                // the destination server's address
    std::string password_;                   // may be empty: the destination's serial number
    std::string restoreDrive_;               // may be empty: the current folder
    bool decrypt_ = true;                    // false: the plain catalogue and files as they are
};
