// The local file that carries a track's audio while it is copied: its full path, and the size
// and delete operations that a concrete media implements. Copied and moved with its track.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

class CMedia {
  public:
    CMedia() = default;
    virtual ~CMedia() = default;
    // Copied and moved with the track that holds it (the destructor would suppress the moves).
    CMedia(const CMedia&) = default;
    CMedia(CMedia&&) = default;
    CMedia& operator=(const CMedia&) = default;
    CMedia& operator=(CMedia&&) = default;

    // The size of the media in bytes. Throws CFileMediaException.
    virtual uint64_t GetSize() = 0;
    // Deletes the media. Throws CFileMediaException.
    virtual void Delete() = 0;

    const std::string& GetFileName() const { return FileName; }
    void SetFileName(const std::string& name) { FileName = name; }

  protected:
    std::string FileName;  // the full path; empty until a path is built
};
