#include "commands/CLKBackup.h"

#include "FileSystem.h"
#include "PathText.h"
#include "ShellPath.h"
#include "backupset/COrvoEncryptException.h"
#include "backupset/LKBackupSet.h"
#include "commands/CLKBackupCatalogue.h"
#include "commands/LKBackupPlan.h"
#include "engines/CLKImporter.h"
#include "engines/CLKImporterException.h"
#include "engines/LKEngineSteps.h"
#include "media/CFileMedia.h"
#include "messages/CMessageBases.h"
#include "messages/LKServerText.h"

namespace {

// Message codes.
enum : int {
    kStarting = 1,
    kNoSourceOrDrives = 2,
    kNotEnoughSpace = 3,
    kRunOutOfSpace = 4,
    kAlbumFailed = 5,
    kAlbum = 6,
    kSerialNumber = 7,
    kBackupExists = 8,
    kFoldersUsed = 9,
};

// Error 3 counts in MiB.
constexpr int kMiBShift = 20;

// The names of the set's own files, kept free of album folders in every backup folder while the
// backup runs.
class SetNames {
  public:
    explicit SetNames(const std::vector<std::string>& folders) : folders_(folders) {
        const std::string names[] = {kCatalogueFileName, CBackupXML::SideFile(kCatalogueFileName),
                                     kPlainCatalogueFileName};
        for (const std::string& folder : folders_) {
            for (const std::string& name : names) CFileMedia::ReserveName(folder, name);
        }
    }
    ~SetNames() {
        for (const std::string& folder : folders_) CFileMedia::ReleaseNames(folder);
    }
    SetNames(const SetNames&) = delete;
    SetNames& operator=(const SetNames&) = delete;

  private:
    std::vector<std::string> folders_;
};

// Why album cannot go into the catalogue as the server gives it: the first of its tracks with
// media whose length no track file can have (Restore refuses such a track), a negative one
// included, which is what a length past the catalogue's numbers becomes when it is read; empty
// when every length can be written and read back.
std::string UntrueLength(const CAlbum& album) {
    const CTrackList& tracks = album.GetTracks();
    for (size_t at = 0; at < tracks.size(); ++at) {
        const CTrack& track = tracks[at];
        if (!track.GetHasMedia() || track.HasPossibleLength()) continue;
        const std::string length = track.GetLength() < 0
                                       ? std::string("a length beyond what the catalogue can hold")
                                       : "a length of " + std::to_string(track.GetLength()) +
                                             " seconds, more than a track file can hold";
        return "Track " + std::to_string(at + 1) + " - " + LKServerText(track.GetName()) +
               ": the server gives the track " + length;
    }
    return std::string();
}

// What album needs on a drive; one whose lengths cannot be catalogued is not copied and needs
// nothing.
LKAlbumNeed NeedOf(CAlbum& album) {
    if (!UntrueLength(album).empty()) return {};
    return {album.GetTotalSize(false), album.GetLargestTrackSize(false)};
}

std::vector<LKAlbumNeed> Needs(CAlbumList& albums) {
    std::vector<LKAlbumNeed> needs;
    for (CAlbum& album : albums) needs.push_back(NeedOf(album));
    return needs;
}

}  // namespace

CLKBackup::CLKBackup(COutputSink& sink) : CReporter(sink), res_(CMessageBases::backup) {}

uint64_t CLKBackup::GetUsableSpace(unsigned index) {
    if (index >= folders_.size()) return 0;
    uint64_t free = 0;
    const platform::Status s = platform::FreeSpace(platform::PathDriveRoot(folders_[index]), &free);
    if (!s) {
        unreadable_.insert_or_assign(index, s);
        return 0;
    }
    unreadable_.erase(index);
    return free > kReserve ? free - kReserve : 0;
}

template <typename... Inserts>
void CLKBackup::ReportNoSpace_(int code, const Inserts&... inserts) {
    std::string text;
    res_.Format(text, code, inserts...);
    for (const auto& [index, why] : unreadable_) {
        if (!why.text().empty())
            LKAppendReason(text, platform::PathText(folders_[index]) + ": " + why.text());
    }
    Send(kError, text);
}

void CLKBackup::Run() {
    if (source_.empty() || folders_.empty()) {
        Report(kError, kNoSourceOrDrives);
        return;
    }
    for (std::string& folder : folders_) folder = LKBackupFolder(folder);
    const SetNames setNames(folders_);
    const std::string first = folders_.front();
    platform::CreateFolder(first);  // an existing one is fine; one that cannot be made fails the log
    sink_.Start(first.c_str());

    CLKBackupCatalogue catalogue(first);
    if (platform::PathExists(catalogue.GetPath())) {
        Report(kError, kBackupExists, platform::PathText(catalogue.GetPath()));
        return;
    }
    CLKImporter importer(sink_, first);
    importer.SetEncryption(true, std::string());  // the server's serial number
    Report(kInfo, kStarting, source_);
    importer.ConnectServer(source_);
    CAlbumList albums;
    importer.GetAlbums(albums);
    importer.GetAlbumInfo(albums);

    const std::vector<LKAlbumNeed> needs = Needs(albums);
    auto usable = [this](unsigned drive) { return GetUsableSpace(drive); };
    if (auto shortfall = LKCapacityShortfall(needs, static_cast<unsigned>(folders_.size()), usable)) {
        ReportNoSpace_(kNotEnoughSpace, static_cast<int>(*shortfall >> kMiBShift));
        return;
    }
    // The set is a set from here on, even when no album gets into it: the catalogue guards the
    // folder against a second backup, and the set restores.
    catalogue.Write(importer.GetGateway().GetSerialNumber());
    const unsigned last = CopyAlbums_(importer, catalogue, albums);
    if (last == folders_.size()) {
        ReportNoSpace_(kRunOutOfSpace);
        return;
    }
    ReportEnd_(importer, last);
}

unsigned CLKBackup::CopyAlbums_(CLKImporter& importer, CLKBackupCatalogue& catalogue, CAlbumList& albums) {
    const unsigned drives = static_cast<unsigned>(folders_.size());
    auto usable = [this](unsigned drive) { return GetUsableSpace(drive); };
    const int count = MessageCount(albums.size());
    unsigned drive = 0;
    for (int i = 0; i < count; ++i) {
        CAlbum& album = albums[static_cast<size_t>(i)];
        const LKAlbumNeed need = NeedOf(album);
        drive = LKChooseDrive(need.total + need.largest, drive, drives, usable);
        if (drive == drives) return drives;
        platform::CreateFolder(folders_[drive]);  // an existing one is fine
        importer.SetMediaPath(folders_[drive]);
        BackupAlbum_(importer, catalogue, album, i + 1, count);
    }
    return drive;
}

void CLKBackup::BackupAlbum_(CLKImporter& importer, CLKBackupCatalogue& catalogue, CAlbum& album, int n,
                             int count) {
    try {
        Report(kInfo, kAlbum, album.GetDisplayName(), n, count);
        // What the catalogue would give wrongly is not backed up: Restore reads every track of a
        // set whose backup had no Error.
        const std::string untrue = UntrueLength(album);
        if (!untrue.empty()) {
            CLKImporterException e(CLKImporterCodes::kImportFailed, LKServerText(album.GetTitle()));
            CPellaxException why;
            why.SetMessage(untrue);
            e.AppendInner(why);
            throw e;
        }
        importer.ImportAlbum(album);
    } catch (const COrvoEncryptException&) {
        throw;
    } catch (const CLKImporterException& e) {
        // A source that stopped answering ends the backup with its failure: asked again, it would
        // cost its time-out on every album.
        if (e.IsUserAbort() || importer.IsServerLost()) throw;
        Report(kError, kAlbumFailed, e.GetMessage());
        return;
    } catch (const CPellaxException& e) {
        if (e.IsUserAbort()) throw;
        Report(kError, kAlbumFailed, e.GetMessage());
        return;
    } catch (...) {
        Report(kError, kAlbumFailed, "");
        return;
    }
    catalogue.Add(album, importer.GetGateway().GetSerialNumber());
    importer.CheckAbort();  // the abort ends the import, in the importer's words
}

void CLKBackup::ReportEnd_(CLKImporter& importer, unsigned last) {
    std::string list;
    for (unsigned d = 0; d <= last; ++d) list += "\r\n\t" + platform::PathText(folders_[d]);
    Report(kInfo, kFoldersUsed, list);
    const std::string serial = LKServerText(importer.GetGateway().GetSerialNumber());
    sink_.HidePassword(serial);  // the message that inserts it follows
    Report(kInfo, kSerialNumber, serial);
}
