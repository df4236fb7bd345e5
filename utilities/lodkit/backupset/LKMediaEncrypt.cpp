#include "backupset/LKMediaEncrypt.h"

#include "File.h"
#include "FileSystem.h"
#include "ShellPath.h"
#include "backupset/COrvoEncrypt.h"
#include "backupset/COrvoEncryptException.h"

namespace {

// The media's name with the encrypted files' extension.
std::string EncryptedName(const CTrack& track) {
    return platform::PathRenameExtension(track.GetMedia().GetFileName(), CTrack::kEncryptedExtension);
}

// Encrypts source, the track's audio, with password into its encrypted name; on a failure, an
// encrypted file this call made goes. Throws COrvoEncryptException.
void EncryptInto(const CTrack& track, const std::string& source, const std::string& password,
                 COutputSink* sink) {
    const std::string target = EncryptedName(track);
    const bool targetWasThere = platform::PathExists(target);
    try {
        COrvoEncrypt encrypt(sink, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
        encrypt.EncryptFile(source.c_str(), target.c_str(), password.c_str());
    } catch (...) {
        if (!targetWasThere) platform::DeleteFile(target);  // nor a partial encrypted one
        throw;
    }
}

}  // namespace

void EncryptMedia(CTrack& track, const std::string& password, COutputSink* sink) {
    if (!track.GetHasMedia()) return;
    const std::string plain = track.GetMedia().GetFileName();
    try {
        EncryptInto(track, plain, password, sink);
    } catch (...) {
        platform::DeleteFile(plain);  // no plain file stays behind
        throw;
    }
    platform::DeleteFile(plain);
    track.SetMediaFileName(EncryptedName(track));
}

void EncryptMedia(CTrack& track, const platform::File& plain, const std::string& password,
                  COutputSink* sink) {
    if (!track.GetHasMedia()) return;
    EncryptInto(track, plain.OpenedPath(), password, sink);
    track.SetMediaFileName(EncryptedName(track));
}

void EncryptMedia(CAlbum& album, const std::string& password, COutputSink* sink) {
    for (CTrack& track : album.GetTracks()) {
        try {
            EncryptMedia(track, password, sink);
        } catch (const COrvoEncryptException& e) {
            if (e.IsUserAbort()) throw;
        } catch (...) {
        }
    }
}
