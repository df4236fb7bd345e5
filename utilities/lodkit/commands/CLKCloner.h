// CLKCloner: the Clone command. It copies every album of the source server that a destination
// lacks to the destinations, one album at a time through a local folder for temporary files: the
// importer fetches the album's track files there, the exporter (one destination: CLKExporter,
// more: CLKMultiExporter) creates the album and uploads them, and the files are deleted before
// the next album. The files go into a folder of the clone's own below it (CLKCloneFolder), made
// before anything else and removed at the end; the ones a killed run left go at the start. A
// failed album is an error and the next one follows; failures of connecting, listing and
// filtering, and the user's abort, end the command. Borrows the sink; owns its engines for the
// length of Run. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Status.h"
#include "messages/CLKResString.h"
#include "messages/CPellaxException.h"
#include "output/CReporter.h"

class CAlbum;
class CAlbumList;
class CLKCloneFolder;
class CExporterBase;
class CLKImporter;

class CLKCloner : public CReporter {
  public:
    // sink must outlive this object.
    explicit CLKCloner(COutputSink& sink);
    ~CLKCloner() override;

    void SetSource(const std::string& source) { source_ = source; }
    void SetDestinations(const std::vector<std::string>& destinations) { destinations_ = destinations; }
    // The folder for temporary files: a path of either form, a lone drive letter, or empty (the
    // current folder).
    void SetTempPath(const std::string& tempPath) { tempPath_ = tempPath; }
    void SetNoDuplicates(bool noDuplicates) { noDuplicates_ = noDuplicates; }
    // The temp path as Run uses it, once GetTempFreeSpace has normalised it.
    const std::string& GetTempPath() const { return tempPath_; }

    // Normalises the temp path (a lone drive letter gets ":", an empty one becomes the current
    // folder) and returns the bytes free to the user on the drive of its root; 0 when that cannot
    // be read.
    std::uint64_t GetTempFreeSpace();

    // What Run does before it connects: checks that no destination is the source by its address
    // (throws SourceIsDestination), removes the folders killed clones left below the temp folder
    // (an Info line names each), reads the free space, and makes the temp folder (one level) and the
    // clone's own folder in it. False after the Error that the folder could not be made: then
    // nothing is to run. For a command that deletes on the destinations before the clone; Run does
    // it when it was not done.
    bool PrepareTempFolder();

    // The clone. Throws the engines' exceptions for a failure to connect to the source or to
    // every destination, to list the source or to filter, and for the user's abort
    // (CLKImporterException 1, CLKExporterException 1, CLKMultiExporterException 1); a destination
    // that is the source (SourceIsDestination) before anything else, or, by its serial number,
    // once connected.
    void Run();
    // What Run checks before it filters, for a Clean before the clone, which would leave the
    // destinations without any album: that no destination is the source, by its address, then by
    // its serial number once the servers are connected (their messages shown), and, since every
    // source album is then sent, that the temp drive has room for the largest of them (their
    // tracks read, as Run reads them). False after the Error that it has not: then nothing is to
    // run. Run uses the albums read here. Throws as Run does. REQUIRES: PrepareTempFolder() was true.
    bool CheckBeforeClean();

    // The command-line error (a CPellaxException of code 0) that the destination at address is the
    // source.
    static CPellaxException SourceIsDestination(const std::string& address);

    // Formats message code with the inserts and sends it as type.
    template <typename... Inserts>
    void Report(int type, int code, const Inserts&... inserts) {
        SendFormatted(res_, type, code, CResArgs{CResArg(inserts)...});
    }

  private:
    // Makes the temp folder (one level) when it is missing, and the clone's own folder in it; false
    // after the error that says which could not be made.
    bool MakeFolders_();
    // The temp path as GetTempFreeSpace leaves it.
    void NormaliseTempPath_();
    // Sends Error 147 for the folder at path, with why.
    void ReportNoFolder_(const std::string& path, const platform::Status& why);
    // The exporter for the destinations, connected.
    std::unique_ptr<CExporterBase> ConnectExporter_();
    // Throws SourceIsDestination for a destination whose address is the source's.
    void CheckAddresses_() const;
    // Throws SourceIsDestination for a destination of exporter whose serial number is importer's.
    static void CheckSerialNumbers_(CLKImporter& importer, CExporterBase& exporter);
    // Whether the temp drive has room for the largest of albums, whose tracks have been read; false
    // after the Error that it has not.
    bool HasRoomFor_(CAlbumList& albums);
    // Fetches, sends and deletes one album; its failures are reported, except the abort.
    void CloneAlbum_(CLKImporter& importer, CExporterBase& exporter, CAlbum& album);

    CLKResString res_;                        // messages 140-148
    std::string source_;                      // the source server's address
    std::vector<std::string> destinations_;   // in command-line order
    std::string tempPath_;                    // the folder for temporary track files
    bool noDuplicates_ = false;               // match albums without CDDB id by title, artist, genre
    std::unique_ptr<CLKCloneFolder> folder_;  // the clone's own folder, once PrepareTempFolder made it
    std::uint64_t free_ = 0;                  // the temp drive's free space, as PrepareTempFolder read it
    std::unique_ptr<CAlbumList> listed_;      // the source's albums, their tracks read, by CheckBeforeClean
};
