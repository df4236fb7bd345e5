#include "backupset/LKMediaEncrypt.h"

#include <utility>

#include "FileSystem.h"
#include "ShellPath.h"
#include "backupset/COrvoEncrypt.h"
#include "backupset/COrvoEncryptException.h"

namespace {

// The media's name with the encrypted files' extension.
std::string EncryptedName(const CTrack& track) {
    return platform::PathRenameExtension(track.GetMedia().GetFileName(), CTrack::kEncryptedExtension);
}

// Runs encrypt(encryptor, target), the encryption of the track's audio into its encrypted name;
// on a failure, an encrypted file this call made goes. Throws COrvoEncryptException.
template <typename Encrypt>
void EncryptInto(const CTrack& track, COutputSink* sink, Encrypt encrypt) {
    const std::string target = EncryptedName(track);
    const bool targetWasThere = platform::PathExists(target);
    try {
        COrvoEncrypt encryptor(sink, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
        encrypt(encryptor, target.c_str());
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
        EncryptInto(track, sink, [&](COrvoEncrypt& encryptor, const char* target) {
            encryptor.EncryptFile(plain.c_str(), target, password.c_str());
        });
    } catch (...) {
        platform::DeleteFile(plain);  // no plain file stays behind
        throw;
    }
    platform::DeleteFile(plain);
    track.SetMediaFileName(EncryptedName(track));
}

void EncryptMedia(CTrack& track, platform::File plain, const std::string& password, COutputSink* sink) {
    if (!track.GetHasMedia()) return;
    EncryptInto(track, sink, [&](COrvoEncrypt& encryptor, const char* target) {
        encryptor.EncryptFile(std::move(plain), target, password.c_str());
    });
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
