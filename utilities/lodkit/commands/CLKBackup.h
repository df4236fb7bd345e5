// CLKBackup: the Backup command. It copies every album of the source server, each track file
// encrypted with the server's serial number, into the folder "Orvo Server Backup" on the drives
// given, filling them in order and keeping 800 MiB free on each; before the first album (an empty
// catalogue) and after every album the catalogue of the albums backed up so far is written,
// encrypted, into "Backup.enc" on the first drive, where the run's log goes too. An album whose
// import failed is left out of the catalogue, and none of its files stays.
// Borrows the sink; owns its importer during Run. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Status.h"
#include "media/CAlbumList.h"
#include "messages/CLKResString.h"
#include "output/CReporter.h"

class CLKBackupCatalogue;
class CLKImporter;

class CLKBackup : public CReporter {
  public:
    // The space kept free on every backup drive.
    static constexpr uint64_t kReserve = 838860800;  // 800 MiB

    // sink must outlive this object.
    explicit CLKBackup(COutputSink& sink);

    void SetSource(const std::string& source) { source_ = source; }
    // The drive texts: letters ("D", "D:"), paths on drives ("D:\Data") or host paths.
    void SetDrives(const std::vector<std::string>& drives) { folders_ = drives; }

    // The bytes available on the drive of folder index less the reserve; 0 when there is no such
    // folder, when the drive has no more than the reserve, or when its free space cannot be read
    // (why is kept for the space errors, which name such drives).
    uint64_t GetUsableSpace(unsigned index);

    // Runs the backup. Throws what connecting and listing throw (CLKImporterException), catalogue
    // and encryption failures (CBackupXMLException, COrvoEncryptException; 13 is an abort during
    // encryption), CLKImporterException 1 when the user aborts, and CLogException from the sink.
    void Run();

    // Formats message code with the inserts and sends it as type.
    template <typename... Inserts>
    void Report(int type, int code, const Inserts&... inserts) {
        SendFormatted(res_, type, code, CResArgs{CResArg(inserts)...});
    }

  private:
    // Copies the albums from drive 0 on; the last drive reached, or folders_.size() when the
    // drives ran out of space.
    unsigned CopyAlbums_(CLKImporter& importer, CLKBackupCatalogue& catalogue, CAlbumList& albums);
    // Imports album n of count into the importer's media path and adds it to catalogue; a failed
    // import is reported and leaves the album out. Aborts, catalogue and encryption failures pass.
    void BackupAlbum_(CLKImporter& importer, CLKBackupCatalogue& catalogue, CAlbum& album, int n, int count);
    // Reports the folders from the first to folder last, then the serial number.
    void ReportEnd_(CLKImporter& importer, unsigned last);
    // Reports space error code with the inserts, followed by each folder whose free space could
    // not be read and why (for an unmapped drive letter: the variable to set).
    template <typename... Inserts>
    void ReportNoSpace_(int code, const Inserts&... inserts);

    CLKResString res_;                                 // messages 200-208
    std::string source_;                               // the source server's address
    std::vector<std::string> folders_;                 // the drive texts, then the backup folders
    std::map<unsigned, platform::Status> unreadable_;  // why a folder's free space was not read
};
