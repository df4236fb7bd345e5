/*
 * Works out the sum and the maximum of the albums' size estimates; each album is asked through
 * CAlbum::GetTotalSize with the same rethrow.
 */
#include "media/CAlbumList.h"

#include <algorithm>

uint64_t CAlbumList::GetLargestAlbumSize(bool rethrow) {
    uint64_t largest = 0;
    for (CAlbum& album : *this) largest = std::max(largest, album.GetTotalSize(rethrow));
    return largest;
}

uint64_t CAlbumList::GetTotalSize(bool rethrow) {
    uint64_t total = 0;
    for (CAlbum& album : *this) total += album.GetTotalSize(rethrow);
    return total;
}
