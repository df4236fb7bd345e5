#include "commands/CLKCloner.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "FileSystem.h"
#include "PathText.h"
#include "ShellPath.h"
#include "commands/CLKCloneFolder.h"
#include "engines/CLKExporter.h"
#include "engines/CLKExporterException.h"
#include "engines/CLKImporter.h"
#include "engines/CLKImporterException.h"
#include "engines/CLKMultiExporter.h"
#include "engines/LKEngineSteps.h"
#include "media/CAlbumList.h"
#include "messages/CMessageBases.h"

namespace {

// Message codes.
enum : int {
    kStarting = 1,
    kAlbumCount = 4,
    kCloning = 5,
    kAlbumFailed = 6,
    kNoSpace = 7,
    kNoFolder = 8,
    kLeftRemoved = 9,
    kNotOurs = 10,
};

// The space message counts whole MiB: what is free rounded down, what is required rounded up, so
// that neither reads 0 for an album that needs room, nor as much as is free.
constexpr std::uint64_t kMiB = 1048576;

int WholeMiB(std::uint64_t bytes) {
    return static_cast<int>(bytes / kMiB);
}

int WholeMiBUp(std::uint64_t bytes) {
    return static_cast<int>(bytes / kMiB + (bytes % kMiB != 0));
}

// Deletes an album's track files when it goes, whatever the end of its copy (each album folder
// made for them goes with its last file).
class AlbumFiles {
  public:
    explicit AlbumFiles(CAlbum& album) : album_(album) {}
    ~AlbumFiles() { album_.GetTracks().DeleteMedia(); }
    AlbumFiles(const AlbumFiles&) = delete;
    AlbumFiles& operator=(const AlbumFiles&) = delete;

  private:
    CAlbum& album_;
};

}  // namespace

CLKCloner::CLKCloner(COutputSink& sink) : CReporter(sink), res_(CMessageBases::cloner) {}

CLKCloner::~CLKCloner() = default;

void CLKCloner::NormaliseTempPath_() {
    tempPath_ = platform::PathOfDriveText(tempPath_);
    if (tempPath_.empty()) platform::CurrentFolder(&tempPath_);
}

std::uint64_t CLKCloner::GetTempFreeSpace() {
    NormaliseTempPath_();
    std::uint64_t free = 0;
    if (!platform::FreeSpace(platform::PathDriveRoot(tempPath_), &free)) return 0;
    return free;
}

void CLKCloner::ReportNoFolder_(const std::string& path, const platform::Status& why) {
    std::string text;
    res_.Format(text, kNoFolder, platform::PathText(path));
    // Why, in the system's words (for a drive letter: the variable that maps it).
    LKAppendReason(text, why.text());
    Send(kError, text);
}

bool CLKCloner::MakeFolders_() {
    if (!platform::IsFolder(tempPath_)) {
        platform::Status made = platform::CreateFolder(tempPath_);
        if (!made) {
            ReportNoFolder_(tempPath_, made);
            return false;
        }
    }
    auto folder = std::make_unique<CLKCloneFolder>();
    platform::Status made = folder->Make(tempPath_);
    if (!made) {
        ReportNoFolder_(tempPath_, made);  // a temp folder that cannot be written
        return false;
    }
    folder_ = std::move(folder);
    return true;
}

bool CLKCloner::PrepareTempFolder() {
    if (folder_) return true;
    CheckAddresses_();
    NormaliseTempPath_();
    // Only the folders of clones that ended: a clone that runs beside this one keeps its own.
    std::vector<std::string> foreign;
    for (const std::string& removed : CLKCloneFolder::RemoveLeftovers(tempPath_, &foreign))
        Report(kInfo, kLeftRemoved, platform::PathText(removed));
    for (const std::string& kept : foreign) Report(kWarning, kNotOurs, platform::PathText(kept));
    free_ = GetTempFreeSpace();
    return MakeFolders_();
}

std::unique_ptr<CExporterBase> CLKCloner::ConnectExporter_() {
    if (destinations_.size() == 1) {
        auto exporter = std::make_unique<CLKExporter>(sink_);
        exporter->ConnectServer(destinations_.front());
        return exporter;
    }
    auto exporter = std::make_unique<CLKMultiExporter>(sink_);
    exporter->Connect(destinations_);
    return exporter;
}

CPellaxException CLKCloner::SourceIsDestination(const std::string& address) {
    CPellaxException error;
    error.SetMessage("Incorrect command line options for Clone. The destination " + address +
                     " is the source.");
    return error;
}

void CLKCloner::CheckAddresses_() const {
    for (const std::string& destination : destinations_) {
        const bool same =
            destination.size() == source_.size() &&
            std::equal(destination.begin(), destination.end(), source_.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            });
        if (same) throw SourceIsDestination(destination);
    }
}

void CLKCloner::CheckSerialNumbers_(CLKImporter& importer, CExporterBase& exporter) {
    const std::string address = exporter.DestinationWithSerial(importer.GetGateway().GetSerialNumber());
    if (!address.empty()) throw SourceIsDestination(address);
}

bool CLKCloner::CheckBeforeClean() {
    CheckAddresses_();
    CLKImporter importer(sink_, std::string());
    importer.ConnectServer(source_);
    std::unique_ptr<CExporterBase> exporter = ConnectExporter_();
    CheckSerialNumbers_(importer, *exporter);
    auto albums = std::make_unique<CAlbumList>();
    importer.GetAlbums(*albums);
    importer.GetAlbumInfo(*albums);
    if (!HasRoomFor_(*albums)) return false;
    listed_ = std::move(albums);
    return true;
}

bool CLKCloner::HasRoomFor_(CAlbumList& albums) {
    // Each album's files are deleted before the next is fetched: the largest has to fit.
    const std::uint64_t largest = albums.GetLargestAlbumSize(false);
    if (free_ >= largest) return true;
    Report(kError, kNoSpace, platform::PathText(tempPath_), WholeMiBUp(largest), WholeMiB(free_));
    return false;
}

void CLKCloner::Run() {
    if (!PrepareTempFolder()) return;
    CLKImporter importer(sink_, folder_->GetPath());
    Report(kInfo, kStarting);
    importer.ConnectServer(source_);
    CAlbumList albums;
    // Each destination's filter asks for the tracks of the albums it may hold; read once each.
    std::map<std::uint32_t, CTrackList> read;  // by ID
    const bool listed = listed_ != nullptr;    // read before a Clean, with their tracks
    if (listed) {
        albums = std::move(*listed_);
        listed_.reset();
        for (CAlbum& album : albums) read[album.GetID()] = album.GetTracks();
    } else {
        importer.GetAlbums(albums);
    }
    std::unique_ptr<CExporterBase> exporter = ConnectExporter_();
    CheckSerialNumbers_(importer, *exporter);  // before anything is deleted on a destination
    exporter->SetNoDuplicates(noDuplicates_);
    exporter->SetSourceTracks([&](CAlbum& album) {
        auto it = read.find(album.GetID());
        if (it != read.end()) {
            album.SetTracks(it->second);
            return;
        }
        importer.ReadTracks(album, true);
        read[album.GetID()] = album.GetTracks();
    });
    exporter->FilterAlbums(albums);
    read.clear();
    if (!listed) importer.GetAlbumInfo(albums);
    if (!HasRoomFor_(albums)) return;
    const int count = MessageCount(albums.size());
    Report(kInfo, kAlbumCount, count);
    for (int n = 1; n <= count; ++n) {
        CAlbum& album = albums[static_cast<std::size_t>(n - 1)];
        importer.CheckAbort();  // no album begins after the user's abort
        Report(kInfo, kCloning, album.GetDisplayName(), n, count);
        CloneAlbum_(importer, *exporter, album);
    }
}

void CLKCloner::CloneAlbum_(CLKImporter& importer, CExporterBase& exporter, CAlbum& album) {
    const AlbumFiles files(album);
    // A source, or the last destination, that stopped answering ends the clone with its failure:
    // asked again, it would cost its time-out on every album.
    auto lost = [&] { return importer.IsServerLost() || exporter.IsLost(); };
    try {
        importer.ImportAlbum(album);
        exporter.ExportAlbum(album);
    } catch (const CLKExporterException& e) {
        if (e.IsUserAbort() || lost()) throw;
        Report(kError, kAlbumFailed, e.GetMessage());
    } catch (const CLKImporterException& e) {
        if (e.IsUserAbort()) throw;
        // Not fetched: an incomplete copy it was to replace stays, and the text says where, also as
        // the last words of a clone that the lost server ends.
        std::string text = e.GetMessage();
        const std::string kept = exporter.NotReplaced(album);
        LKAppendReason(text, kept);
        if (lost()) {
            CLKImporterException failure = e;
            failure.SetMessage(text);
            throw failure;
        }
        if (e.GetCode() == CLKImporterCodes::kNoSpace) {
            sink_.MarkUnfinished();  // the album reached no destination
            Send(kWarning, text);
        } else {
            Report(kError, kAlbumFailed, text);
        }
    } catch (const CPellaxException& e) {
        if (e.IsUserAbort() || lost()) throw;  // the user's abort in a wait of any destination
        Report(kError, kAlbumFailed, e.GetMessage());
    } catch (...) {
        Report(kError, kAlbumFailed, std::string());
    }
}
