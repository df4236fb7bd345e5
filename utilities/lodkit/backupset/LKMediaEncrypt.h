// The encryption of an album's track files for a backup set: each track's audio is encrypted with a
// password into the name the track's media has with ".enc" (CTrack::kEncryptedExtension), and the
// media takes that name. It sits with the set's encryption so that the album model below it knows
// nothing of encryption. Main thread only.
#pragma once

#include <string>

#include "File.h"
#include "media/CAlbum.h"
#include "media/CTrack.h"
#include "output/COutputSink.h"

// Encrypts the media's file with password into the same name with ".enc", deletes the plain file
// and makes the new name the media's. Nothing for a track without media. Throws
// COrvoEncryptException; on a failure neither the plain file nor an encrypted one this call began
// stays. sink (may be null) gets the progress and is asked about the user's abort.
void EncryptMedia(CTrack& track, const std::string& password, COutputSink* sink);
// As above, for the audio in plain, a file of no name (File::CreateNameless) that the media's name
// stands for, read from its current position: a plain track never has a name of its own on the
// disk. plain is taken over and closed.
void EncryptMedia(CTrack& track, platform::File plain, const std::string& password, COutputSink* sink);
// Encrypts every track's file (EncryptMedia of each). A failure of one track is ignored, except the
// user's abort (COrvoEncryptException 13), which passes on.
void EncryptMedia(CAlbum& album, const std::string& password, COutputSink* sink);
