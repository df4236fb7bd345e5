#include "commands/CLKRestore.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "File.h"
#include "FileSystem.h"
#include "PathText.h"
#include "ShellPath.h"
#include "backupset/CBackupXML.h"
#include "backupset/CBackupXMLException.h"
#include "backupset/COrvoEncrypt.h"
#include "backupset/COrvoEncryptException.h"
#include "backupset/LKBackupSet.h"
#include "commands/CLKRestoreFolder.h"
#include "engines/CLKExporter.h"
#include "engines/CLKExporterException.h"
#include "engines/LKEngineSteps.h"
#include "media/CFileMedia.h"
#include "messages/CMessageBases.h"
#include "messages/LKPlatformError.h"
#include "messages/LKServerText.h"

namespace {

// Message codes.
enum : int {
    kStarting = 1,
    kNoBackupOrDestination = 2,
    kLeftFolder = 3,
    kAlbumFailed = 4,
    kAlbum = 5,
    kDecryptingTrack = 6,
    kNoSpace = 7,
    kAlbumCount = 9,
    kMissingFile = 10,
};

// Why a catalogue that decrypts to no XML was not read.
constexpr const char* kNotXmlCause =
    "The catalogue does not decrypt to XML: the password may be wrong. Without -RestorePassword the "
    "password is the destination's serial number; a set backed up from another server needs that "
    "server's serial number, given with -RestorePassword.";
// Why a catalogue's file name is not read from where it points.
constexpr const char* kOutsideSetCause = "The file does not lie in a folder \"Orvo Server Backup\"";
// Why an album none of whose track files could be opened is not made on the destination.
constexpr const char* kNoTrackCause =
    "No track of the album could be read from the backup set; the album was not created";
// Error 7 counts in KiB.
constexpr uint64_t kKiB = 1024;
// The long loops over a catalogue's tracks ask for the user's abort once per so many tracks.
constexpr size_t kTracksPerAbortQuestion = 4096;

COrvoEncrypt MakeEncrypt(COutputSink* sink) {
    return COrvoEncrypt(sink, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
}

// Opens the file below a backup folder that path (a file name of the catalogue) names, following
// no link on its way: from its drive's root, or for a host path from "/".
platform::Status OpenInSet(const std::string& path, platform::File* file) {
    std::string root, relative;
    if (!LKSplitSetPath(path, &root, &relative)) return platform::Status(EINVAL, kOutsideSetCause);
    return file->OpenRegular(root, relative);
}

// Opens into *opened the backed-up file of track, file as the catalogue names it, when the track is
// one to send: its length one a track file can hold, its file in the set. Otherwise why not.
platform::Status OpenToSend(const CTrack& track, const std::string& file, platform::File* opened) {
    if (!track.HasPossibleLength())
        return platform::Status(EINVAL, "The catalogue gives the track a length of " +
                                            std::to_string(track.GetLength()) +
                                            " seconds, more than a track file can hold");
    return OpenInSet(file, opened);
}

// Clears the exporter's track opener when it goes.
class OpenerInUse {
  public:
    OpenerInUse(CLKExporter& exporter, CLKExporter::TrackOpener opener) : exporter_(exporter) {
        exporter_.SetTrackOpener(std::move(opener));
    }
    ~OpenerInUse() { exporter_.SetTrackOpener(nullptr); }
    OpenerInUse(const OpenerInUse&) = delete;
    OpenerInUse& operator=(const OpenerInUse&) = delete;

  private:
    CLKExporter& exporter_;
};

// The first file name of albums (of the first track that has one); null when none has.
const std::string* FirstFileName(const CAlbumList& albums) {
    for (const CAlbum& album : albums) {
        for (const CTrack& track : album.GetTracks()) {
            if (!track.GetMedia().GetFileName().empty()) return &track.GetMedia().GetFileName();
        }
    }
    return nullptr;
}

// name with "(k)" before its extension.
std::string Numbered(const std::string& name, int k) {
    std::string_view ext = platform::PathFindExtension(name);
    return platform::PathRemoveExtension(name) + "(" + std::to_string(k) + ")" + std::string(ext);
}

}  // namespace

CLKRestore::CLKRestore(COutputSink& sink)
    : CReporter(sink), exporter_(std::make_unique<CLKExporter>(sink)), res_(CMessageBases::restore) {}

CLKRestore::~CLKRestore() = default;

void CLKRestore::SetBackupDrive(const std::string& drive) {
    backupFile_.clear();
    if (drive.empty()) return;
    backupFile_ =
        platform::PathAppend(LKBackupFolder(drive), decrypt_ ? kCatalogueFileName : kPlainCatalogueFileName);
}

void CLKRestore::NormaliseRestoreDrive_() {
    restoreDrive_ = platform::PathOfDriveText(restoreDrive_);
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
    CLKExporter& exporter = *exporter_;
    exporter.ConnectServer(destination_);
    if (password_.empty()) password_ = exporter.GetGateway().GetSerialNumber();

    NormaliseRestoreDrive_();
    CLKRestoreFolder folder(restoreDrive_);  // decrypted files and placeholders
    for (const std::string& left : folder.GetLeftovers())
        Report(kWarning, kLeftFolder, platform::PathText(left));
    CAlbumList albums = ReadCatalogue_();
    MoveFirstHostRoot_(albums);
    // A restore sends what the destination lacks: an album without CDDB id is matched by its
    // title, artist and genre there, and its tracks, so a second run sends nothing twice and an
    // album of the same names is not taken for it.
    exporter.SetNoDuplicates(true);
    exporter.SetMatchNamesByTracks(true);
    exporter.FilterAlbums(albums);
    RestoreAlbums_(exporter, folder, albums);
}

void CLKRestore::RestoreAlbums_(CLKExporter& exporter, CLKRestoreFolder& folder, CAlbumList& albums) {
    // The room check is made album by album as each comes, so that the first album starts at
    // once whatever the set's size: no album is begun whose files take more than the restore drive
    // had free when the restore began, and the restore stops at the first such album.
    const uint64_t free = GetRestoreDriveFreeSpace();
    uint64_t largest = 0;  // of the albums sized so far
    COrvoEncrypt decryptor = MakeEncrypt(&sink_);
    const int count = MessageCount(albums.size());
    Report(kInfo, kAlbumCount, count);
    for (int n = 1; n <= count; ++n) {
        CheckAbort_();  // no album begins after the user's abort
        CAlbum& album = albums[static_cast<size_t>(n - 1)];
        largest = std::max(largest, AlbumSize(album));
        if (largest > free) {
            Report(kError, kNoSpace, platform::PathText(restoreDrive_), largest / kKiB, free / kKiB);
            return;
        }
        RestoreAlbum_(exporter, decryptor, folder, album, n, count);
    }
}

void CLKRestore::CheckAbort_(const CPellaxException* failure) const {
    exporter_->CheckAbort(failure);
}

CAlbumList CLKRestore::ReadCatalogue_() {
    std::string root, relative;
    if (!LKSplitSetPath(backupFile_, &root, &relative))
        throw CBackupXMLException(CBackupXMLCodes::kLoadXml, platform::PathText(backupFile_),
                                  kOutsideSetCause);
    CBackupXML xml;
    xml.Initialise();
    xml.SetAbortToken(&abort_);
    CAlbumList albums;
    try {
        if (decrypt_) {
            COrvoEncrypt decryptor = MakeEncrypt(&sink_);  // for the abort question only
            xml.LoadEncrypted(root, relative, decryptor, password_.c_str(), kNotXmlCause);
        } else {
            xml.LoadDocument(root, relative);
        }
        xml.TakeAlbums(albums);  // one copy of the catalogue held
    } catch (const CPellaxException& e) {
        CheckAbort_(&e);
        throw;
    }
    return albums;
}

bool CLKRestore::HoldsAlbumOf(const CAlbumList& albums, const std::string& from, const std::string& folder) {
    std::string checked;  // the last album folder looked for
    size_t tracks = 0;
    for (const CAlbum& album : albums) {
        for (const CTrack& track : album.GetTracks()) {
            if (++tracks % kTracksPerAbortQuestion == 0) CheckAbort_();
            const std::string& name = track.GetMedia().GetFileName();
            const std::string moved = LKMovedSetPath(name, from, folder);
            if (moved == name) continue;  // another root's
            const std::string albumFolder = platform::PathRemoveFileSpec(moved);
            if (albumFolder == checked) continue;
            if (platform::PathExists(albumFolder)) return true;
            checked = albumFolder;
        }
    }
    return false;
}

void CLKRestore::MoveFirstHostRoot_(CAlbumList& albums) {
    const std::string folder = platform::PathRemoveFileSpec(backupFile_);
    const std::string* first = FirstFileName(albums);
    std::string from;
    if (first == nullptr || !LKSetHostRoot(*first, &from)) return;
    // A first drive that had no room for the first album holds the catalogue alone; its files lie
    // below another host path, and the set is read as it was written.
    if (!HoldsAlbumOf(albums, from, folder)) return;
    size_t tracks = 0;
    for (CAlbum& album : albums) {
        for (CTrack& track : album.GetTracks()) {
            if (++tracks % kTracksPerAbortQuestion == 0) CheckAbort_();
            track.SetMediaFileName(LKMovedSetPath(track.GetMedia().GetFileName(), from, folder));
        }
    }
}

uint64_t CLKRestore::AlbumSize(const CAlbum& album) {
    uint64_t total = 0;
    size_t tracks = 0;
    for (const CTrack& track : album.GetTracks()) {
        if (++tracks % kTracksPerAbortQuestion == 0) CheckAbort_();
        // What its decryption writes: as many bytes as its file holds. A track without one to
        // send goes as a placeholder, made and removed again while the album is sent.
        uint64_t size = 0;
        platform::File file;
        if (track.GetHasMedia() && OpenToSend(track, track.GetMedia().GetFileName(), &file)) file.Size(&size);
        total += size;
    }
    return total;
}

// One track of the album being restored, handed to the exporter's opener.
struct CLKRestore::TrackSource {
    std::string setFile;      // the backed-up file, as the catalogue names it
    std::string placeholder;  // its placeholder's name in the private folder, the album's only one
    platform::File opened;    // its file, opened ahead of its upload; closed otherwise
};

bool CLKRestore::OpenTrackFile_(CTrack& track, int k, TrackSource& source) {
    if (source.opened.IsOpen()) return true;
    if (!track.GetHasMedia()) return false;
    const platform::Status s = OpenToSend(track, source.setFile, &source.opened);
    if (s) return true;
    std::string text;
    res_.Format(text, kMissingFile, k, LKServerText(track.GetName()), platform::PathText(source.setFile));
    // Why, unless the file is simply not there.
    if (s.text() != platform::ErrorText(ENOENT)) LKAppendReason(text, s.text());
    Send(kError, text);
    track.SetHasMedia(false);  // reported: it goes as a placeholder
    return false;
}

CLKRestore::TrackSources CLKRestore::TakeSources(CTrackList& tracks) {
    TrackSources sources(tracks.size());
    std::set<std::string> names;  // two placeholders never share a file
    for (size_t at = 0; at < tracks.size(); ++at) {
        CTrack& track = tracks[at];
        TrackSource& source = sources[at];
        source.setFile = track.GetMedia().GetFileName();
        track.SetMediaFileName("");
        const std::string name = DecryptedName(source.setFile, track.GetType());
        source.placeholder = name;
        for (int i = 1; !names.insert(source.placeholder).second; ++i) source.placeholder = Numbered(name, i);
    }
    return sources;
}

void CLKRestore::RestoreAlbum_(CLKExporter& exporter, COrvoEncrypt& decryptor, CLKRestoreFolder& folder,
                               CAlbum& album, int n, int count) {
    if (decrypt_) Report(kInfo, kAlbum, album.GetDisplayName(), n, count);
    TrackSources sources = TakeSources(album.GetTracks());
    bool fetched = false;  // the album's files in hand, where it replaces an incomplete copy
    // A failure's text; before the album was in hand, with where an incomplete copy stays unreplaced.
    auto reason = [&](const std::string& text) {
        const std::string kept = fetched ? std::string() : exporter.NotReplaced(album);
        return LKWithReason(text, kept);
    };
    const OpenerInUse opener(exporter, [&](CTrack& track, int k, int trackCount) {
        return OpenTrack_(decryptor, folder, track, sources[static_cast<size_t>(k - 1)], k, trackCount);
    });
    // The album's placeholders go however the album ends.
    struct RemoveFiles {
        CLKRestoreFolder& folder;
        ~RemoveFiles() { folder.RemoveFiles(); }
    } removeFiles{folder};
    try {
        // An album made of placeholders alone would be taken for a copy by the next run.
        if (!SendAlbum_(exporter, decryptor, folder, album, sources, &fetched))
            Report(kError, kAlbumFailed, LKServerText(album.GetTitle()), reason(kNoTrackCause));
    } catch (const CLKExporterException& e) {
        CheckAbort_(&e);
        // A destination that stopped answering ends the restore with its failure: asked again, it
        // would cost its time-out on every album.
        if (exporter.IsLost()) throw;
        Report(kError, kAlbumFailed, LKServerText(album.GetTitle()), e.GetMessage());
    } catch (const CPellaxException& e) {
        CheckAbort_(&e);  // the decryption's abort too
        Report(kError, kAlbumFailed, LKServerText(album.GetTitle()), reason(e.GetMessage()));
    } catch (...) {
        CheckAbort_();
        Report(kError, kAlbumFailed, LKServerText(album.GetTitle()), reason(LKServerText(album.GetTitle())));
    }
}

bool CLKRestore::SendAlbum_(CLKExporter& exporter, COrvoEncrypt& decryptor, CLKRestoreFolder& folder,
                            CAlbum& album, TrackSources& sources, bool* fetched) {
    CTrackList& tracks = album.GetTracks();
    const bool hasMedia =
        std::any_of(tracks.begin(), tracks.end(), [](const CTrack& t) { return t.GetHasMedia(); });
    RefuseImpossibleLengths_(tracks, sources);
    if (!exporter.NotReplaced(album).empty()) ProveTracks_(decryptor, folder, album, sources);
    if (OpenFirstFile_(tracks, sources) == tracks.size() && hasMedia) return false;
    *fetched = true;
    exporter.ExportAlbum(album);
    return true;
}

void CLKRestore::RefuseImpossibleLengths_(CTrackList& tracks, TrackSources& sources) {
    for (size_t at = 0; at < tracks.size(); ++at) {
        CTrack& track = tracks[at];
        if (track.HasPossibleLength()) continue;
        OpenTrackFile_(track, MessageCount(at + 1), sources[at]);  // refused for its length
        // Counted in the album's size at the destination, that length would keep the album out;
        // the track goes as a placeholder, which the exporter gives a length of its own.
        track.SetLength(0);
    }
}

void CLKRestore::ProveTracks_(COrvoEncrypt& decryptor, CLKRestoreFolder& folder, CAlbum& album,
                              TrackSources& sources) {
    CTrackList& tracks = album.GetTracks();
    for (size_t at = 0; at < tracks.size(); ++at) {
        if (!OpenTrackFile_(tracks[at], MessageCount(at + 1), sources[at])) continue;
        platform::File source = std::move(sources[at].opened);  // the upload opens it again
        if (!decrypt_) continue;
        platform::File plain = CreatePlain_(folder);  // discarded: the upload decrypts it again
        decryptor.DecryptFile(std::move(source), plain, password_.c_str());
    }
}

platform::File CLKRestore::CreatePlain_(CLKRestoreFolder& folder) {
    // Without a name, a decrypted track cannot outlive its descriptor, whatever ends the run.
    platform::File plain;
    const platform::Status s = plain.CreateNameless(folder.GetPath());
    if (!s)
        ThrowPlatformError<COrvoEncryptException>(s, COrvoEncryptCodes::kCreateDestination,
                                                  platform::PathText(folder.GetPath()));
    return plain;
}

size_t CLKRestore::OpenFirstFile_(CTrackList& tracks, TrackSources& sources) {
    for (size_t at = 0; at < tracks.size(); ++at) {
        if (OpenTrackFile_(tracks[at], MessageCount(at + 1), sources[at])) return at;
    }
    return tracks.size();
}

platform::File CLKRestore::OpenTrack_(COrvoEncrypt& decryptor, CLKRestoreFolder& folder, CTrack& track,
                                      TrackSource& source, int k, int count) {
    if (!OpenTrackFile_(track, k, source)) {
        track.SetMediaFileName(folder.File(source.placeholder));  // the upload makes its placeholder there
        return platform::File();
    }
    // The upload reads the file opened here, whatever happens to its name meanwhile.
    if (!decrypt_) return std::move(source.opened);
    Report(kInfo, kDecryptingTrack, track.GetDisplayName(), k, count);
    platform::File plain = CreatePlain_(folder);
    decryptor.DecryptFile(std::move(source.opened), plain, password_.c_str());
    return plain;
}
