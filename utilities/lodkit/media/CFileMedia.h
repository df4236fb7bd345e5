// A track's media held in a file on a local drive, with the rules for laying out and naming
// track files: album folders under a base folder, names cut to 50 characters and cleaned of
// characters a file name cannot hold, the 260-character limit, and "(n)" suffixes that keep a
// second album of the same title out of the first one's folder.
// The album folders the program makes are remembered process-wide, so that deleting a track
// file removes only such a folder (once empty), never a folder the user gave. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "Status.h"
#include "media/CMedia.h"

class CFileMedia : public CMedia {
  public:
    // The longest folder and file name taken from a title or track name.
    static constexpr size_t kMaxNameLength = 50;
    // The bytes of the placeholder file uploaded for a track without media (CreatePlaceholder), by
    // which a later run tells such a track (LKIsPlaceholder).
    static constexpr uint32_t kPlaceholderBytes = 16000;

    uint64_t GetSize() override;
    void Delete() override;
    // GetSize without a failure: false (and *size 0) where GetSize would throw.
    bool SizeIfKnown(uint64_t* size) const;

    // Removes the file's folder when it is an album folder this program made and it is empty.
    void RemoveFolderIfEmpty();

    // Sets the file name to base\folder\name plus ext (unless name has an extension already).
    // folder and name are program text (an album title, a track name); base is a path of either
    // form, and they join it in its form (PathAppendName).
    // With unique, the album folder is new: "(1)", "(2)" ... is added while the path exists,
    // and later calls for the same base and folder without unique reuse that folder.
    // Throws CFileMediaException 6 (too long) or 7 (the folder cannot be made).
    void BuildPath(const std::string& base, const std::string& folder, const std::string& name,
                   const std::string& ext, bool unique);

    // Keeps the album folders that a unique BuildPath makes under base off name, compared without
    // regard to case, as if a file of that name were there: the names of a backup set's own files.
    // Until ReleaseNames(base).
    static void ReserveName(const std::string& base, const std::string& name);
    static void ReleaseNames(const std::string& base);

    // Writes a file of size zero bytes at the file name (or, without one, at a new temporary
    // file that becomes the file name). Failures are ignored: the upload that follows reports them.
    void CreatePlaceholder(uint32_t size);

    // Replaces the characters a file name cannot hold ("?<>:/\|*" and the double quote) and the
    // control characters (0x00-0x1F, DEL), which the catalogue cannot hold, by '_', then a final '.'
    // or blank by '_'.
    static void SanitiseName(std::string& text);
    // Whether text is as SanitiseName leaves a text: none of the characters it replaces, and no
    // final '.' or blank (bytes above 0x7F pass, as UTF-8 on a host's file system). A change to
    // what SanitiseName leaves changes the track files' names: LKTrackFileName.h holds their rule.
    static bool IsSanitised(const std::string& text);
    // The name of the album folder BuildPath makes for folder (an album title), before any "(n)".
    static std::string FolderName(const std::string& folder);

  private:
    // Creates folder; when this call made it, remembers it as an album folder.
    static platform::Status MakeAlbumFolder(const std::string& folder);
};
