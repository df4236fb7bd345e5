// A list of albums, held by value. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "media/CAlbum.h"

class CAlbumList : public std::vector<CAlbum> {
  public:
    using std::vector<CAlbum>::vector;

    // The largest album size estimate (CAlbum::GetTotalSize); 0 for no albums.
    uint64_t GetLargestAlbumSize(bool rethrow);
    // The sum of the albums' size estimates.
    uint64_t GetTotalSize(bool rethrow);
};
