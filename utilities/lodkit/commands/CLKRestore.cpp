#include "CLKRestore.h"

#include <memory>
#include <set>

#include "CBackupXML.h"
#include "CFileMedia.h"
#include "CLKExporter.h"
#include "CLKExporterException.h"
#include "CLKRestoreFolder.h"
#include "CMessageBases.h"
#include "COrvoEncrypt.h"
#include "COrvoEncryptException.h"
#include "File.h"
#include "FileSystem.h"
#include "LKBackupSet.h"
#include "LKDriveText.h"
#include "LKEngineSteps.h"
#include "LKServerText.h"
#include "PathText.h"
#include "ShellPath.h"

namespace {

// Message codes.
enum : int {
    kStarting = 1,
    kNoBackupOrDestination = 2,
    kAlbumFailed = 4,
    kAlbum = 5,
    kDecryptingTrack = 6,
    kNoSpace = 7,
    kAlbumCount = 9,
    kMissingFile = 10,
};

// Error 7 counts in KiB.
constexpr uint64_t kKiB = 1024;

COrvoEncrypt MakeEncrypt(COutputSink* sink) {
    return COrvoEncrypt(sink, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
}

// name with "(k)" before its extension.
std::string Numbered(const std::string& name, int k) {
    std::string_view ext = platform::PathFindExtension(name);
    return platform::PathRemoveExtension(name) + "(" + std::to_string(k) + ")" + std::string(ext);
}

}  // namespace

CLKRestore::CLKRestore(COutputSink& sink) : CReporter(sink), res_(CMessageBases::restore) {}

void CLKRestore::SetBackupDrive(const std::string& drive) {
    backupFile_.clear();
    if (drive.empty()) return;
    backupFile_ =
        platform::PathAppend(LKBackupFolder(drive), decrypt_ ? kCatalogueFileName : kPlainCatalogueFileName);
}

void CLKRestore::NormaliseRestoreDrive_() {
    restoreDrive_ = LKDriveText(restoreDrive_);
    if (restoreDrive_.empty()) platform::CurrentFolder(&restoreDrive_);
}

uint64_t CLKRestore::GetRestoreDriveFreeSpace() {
    NormaliseRestoreDrive_();
    uint64_t free = 0;
    if (!platform::FreeSpace(platform::PathDriveRoot(restoreDrive_), &free)) return 0;
    return free;
}

std::string CLKRestore::DecryptedName(const std::string& backedUp, int type) {
    const std::string text = platform::PathText(backedUp);
    // The last part: after the last separator of either kind.
    const size_t cut = text.find_last_of("\\/");
    std::string name = platform::PathRemoveExtension(cut == std::string::npos ? text : text.substr(cut + 1));
    name = name.substr(0, CFileMedia::kMaxNameLength);
    CFileMedia::SanitiseName(name);  // no separator left, and a final "." becomes "_": no ".."
    if (name.empty()) name = "_";
    return name + CTrack::Extension(type);
}

void CLKRestore::Run() {
    if (backupFile_.empty() || destination_.empty()) {
        Report(kError, kNoBackupOrDestination);
        return;
    }
    Report(kInfo, kStarting, platform::PathText(backupFile_));
    CLKExporter exporter(sink_);
    exporter.ConnectServer(destination_);
    if (password_.empty()) password_ = exporter.GetGateway().GetSerialNumber();

    NormaliseRestoreDrive_();
    std::unique_ptr<CLKRestoreFolder> folder;
    if (decrypt_) folder = std::make_unique<CLKRestoreFolder>(restoreDrive_);
    CAlbumList albums = ReadCatalogue_();
    // A restore sends what the destination lacks: an album without CDDB id is matched by its
    // title, artist and genre there, so a second run sends nothing twice.
    exporter.SetNoDuplicates(true);
    exporter.FilterAlbums(albums);

    const uint64_t largest = albums.GetLargestAlbumSize(false);
    const uint64_t free = GetRestoreDriveFreeSpace();
    if (largest > free) {
        Report(kError, kNoSpace, platform::PathText(restoreDrive_), largest / kKiB, free / kKiB);
        return;
    }
    COrvoEncrypt decryptor = MakeEncrypt(&sink_);
    const int count = MessageCount(albums.size());
    Report(kInfo, kAlbumCount, count);
    for (int n = 1; n <= count; ++n)
        RestoreAlbum_(exporter, decryptor, folder.get(), albums[static_cast<size_t>(n - 1)], n, count);
}

CAlbumList CLKRestore::ReadCatalogue_() {
    CBackupXML xml;
    xml.Initialise();
    if (decrypt_) {
        COrvoEncrypt decryptor = MakeEncrypt(&sink_);  // for the abort question only
        xml.LoadEncrypted(backupFile_, decryptor, password_.c_str());
    } else {
        xml.LoadDocument(backupFile_);
    }
    CAlbumList albums;
    xml.ReadAlbums(albums);
    return albums;
}

bool CLKRestore::OpenTrackFile_(CTrack& track, int k, const std::string& file, platform::File* opened) {
    std::string folder, relative;
    if (track.GetHasMedia() &&
        LKSplitSetPath(file, platform::PathRemoveFileSpec(backupFile_), &folder, &relative) &&
        opened->OpenRegular(folder, relative))
        return true;
    if (track.GetHasMedia())
        Report(kError, kMissingFile, k, LKServerText(track.GetName()), platform::PathText(file));
    track.SetHasMedia(false);
    return false;
}

void CLKRestore::OpenTracks_(CAlbum& album, std::vector<platform::File>* opened) {
    CTrackList& tracks = album.GetTracks();
    const int trackCount = MessageCount(tracks.size());
    for (int k = 1; k <= trackCount; ++k) {
        CTrack& track = tracks[static_cast<size_t>(k - 1)];
        platform::File source;
        if (!OpenTrackFile_(track, k, track.GetMedia().GetFileName(), &source)) continue;
        // The upload reads the file opened here, whatever happens to its name meanwhile.
        track.SetMediaFileName(source.OpenedPath());
        opened->push_back(std::move(source));
    }
}

void CLKRestore::RestoreAlbum_(CLKExporter& exporter, COrvoEncrypt& decryptor, CLKRestoreFolder* folder,
                               CAlbum& album, int n, int count) {
    auto cleanUp = [folder] {
        if (folder != nullptr) folder->RemoveFiles();
    };
    try {
        std::vector<platform::File> opened;  // the plain files the upload reads, open until it ends
        if (folder != nullptr) {
            DecryptTracks_(decryptor, *folder, album, n, count);
        } else {
            OpenTracks_(album, &opened);
        }
        exporter.ExportAlbum(album);
    } catch (const COrvoEncryptException& e) {
        cleanUp();
        if (e.IsUserAbort()) throw;
        Report(kError, kAlbumFailed, LKServerText(album.GetTitle()), e.GetMessage());
        return;
    } catch (const CLKExporterException& e) {
        cleanUp();
        // A destination that stopped answering ends the restore with its failure: asked again, it
        // would cost its time-out on every album.
        if (e.IsUserAbort() || exporter.IsLost()) throw;
        Report(kError, kAlbumFailed, LKServerText(album.GetTitle()), e.GetMessage());
        return;
    } catch (const CPellaxException& e) {
        cleanUp();
        if (e.IsUserAbort()) throw;
        Report(kError, kAlbumFailed, LKServerText(album.GetTitle()), e.GetMessage());
        return;
    } catch (...) {
        cleanUp();
        Report(kError, kAlbumFailed, LKServerText(album.GetTitle()), LKServerText(album.GetTitle()));
        return;
    }
    cleanUp();
}

void CLKRestore::DecryptTracks_(COrvoEncrypt& decryptor, CLKRestoreFolder& folder, CAlbum& album, int n,
                                int count) {
    Report(kInfo, kAlbum, album.GetDisplayName(), n, count);
    CTrackList& tracks = album.GetTracks();
    std::vector<std::string> backedUp;
    std::set<std::string> names;  // two tracks never share a decrypted file
    for (CTrack& track : tracks) {
        backedUp.push_back(track.GetMedia().GetFileName());
        const std::string name = DecryptedName(backedUp.back(), track.GetType());
        std::string unique = name;
        for (int i = 1; !names.insert(unique).second; ++i) unique = Numbered(name, i);
        track.SetMediaFileName(folder.File(unique));
    }
    const int trackCount = MessageCount(tracks.size());
    for (int k = 1; k <= trackCount; ++k) {
        CTrack& track = tracks[static_cast<size_t>(k - 1)];
        const std::string& file = backedUp[static_cast<size_t>(k - 1)];
        platform::File source;
        if (!OpenTrackFile_(track, k, file, &source)) continue;
        Report(kInfo, kDecryptingTrack, track.GetDisplayName(), k, trackCount);
        decryptor.DecryptFile(std::move(source), track.GetMedia().GetFileName().c_str(), password_.c_str());
    }
}
