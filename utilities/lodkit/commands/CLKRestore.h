// CLKRestore: the Restore command. It writes a backup set to one destination server: decrypts and
// reads the catalogue, leaves out the albums the destination holds already, and for each album
// decrypts its track files into a private folder under the restore drive, uploads the album
// through the exporter and deletes the decrypted files. With decrypt off it reads the plain
// catalogue "Backup.xml" and uploads the files it names as they are. Only files in the set's
// backup folders are read, each opened once, as a regular file reached through no link. The
// private folder (0700, its files 0600) and everything in it goes at the end, also after a
// failure; nothing is ever written into the backup set. Borrows the sink; owns its exporter
// during Run. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CAlbumList.h"
#include "CLKResString.h"
#include "CReporter.h"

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
    // (COrvoEncryptException), load or read the catalogue (CBackupXMLException), a private folder
    // that cannot be made (CFileMediaException 7), and the user's abort (COrvoEncryptException 13,
    // CLKExporterException 1).
    void Run();

    // The name of the decrypted file of a track whose backed-up file is backedUp: the last part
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
    // The albums of the catalogue, decrypted in memory when decrypting.
    CAlbumList ReadCatalogue_();
    // Opens, once, into *opened the backed-up file of track k, file as the catalogue names it: true
    // when the track has media and the file lies in one of the set's backup folders, a regular file
    // reached through no link there. Otherwise a track with media is reported (as a missing file),
    // and the track goes without media.
    bool OpenTrackFile_(CTrack& track, int k, const std::string& file, platform::File* opened);
    // Without decrypting: opens every track's backed-up file into *opened and names the open file
    // in the track; a file refused or missing is an error, and its track goes without media.
    void OpenTracks_(CAlbum& album, std::vector<platform::File>* opened);
    // Restores album n of count; a failure is reported, except the user's abort, which passes.
    // With folder, the tracks are decrypted into it first and deleted afterwards.
    void RestoreAlbum_(CLKExporter& exporter, COrvoEncrypt& decryptor, CLKRestoreFolder* folder,
                       CAlbum& album, int n, int count);
    // Decrypts every track's backed-up file into folder and names the decrypted file in the track;
    // a file refused or missing is an error, and its track goes without media.
    void DecryptTracks_(COrvoEncrypt& decryptor, CLKRestoreFolder& folder, CAlbum& album, int n, int count);

    CLKResString res_;          // messages 247-256
    std::string backupFile_;    // the catalogue of the set
    std::string destination_;   // the destination server's address
    std::string password_;      // may be empty: the destination's serial number
    std::string restoreDrive_;  // may be empty: the current folder
    bool decrypt_ = true;       // false: the plain catalogue and files as they are
};
