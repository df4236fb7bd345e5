// Failures of the music-library browser (message base 30).
#pragma once

#include "messages/CComponentException.h"

// The codes of the music-library browser's failures.
struct CBrowserCodes {
    static constexpr int kAlbumListFailed = 1;
    static constexpr int kTrackInfoFailed = 2;
    static constexpr int kTrackMediaFailed = 3;
    static constexpr int kCreateAlbumFailed = 4;
    static constexpr int kCreateArtistFailed = 5;
    static constexpr int kNoFreeSpace = 6;
    static constexpr int kAlbumExists = 7;  // the album to create is on the server already
    static constexpr int kAddTrackFailed = 8;
    static constexpr int kDeleteTrackFailed = 9;
    static constexpr int kDeleteAlbumFailed = 10;
    static constexpr int kFreeSpaceUnknown = 11;
    static constexpr int kLookupInfoFailed = 12;
    static constexpr int kPlaylistsFailed = 13;
    static constexpr int kPlaylistTracksFailed = 14;
    static constexpr int kAlterAlbumFailed = 15;  // the string table has no entry for it
    static constexpr int kIdLeftOut = 16;         // an album whose CDDB id could not be read
};

using CBrowserException = CComponentException<struct CBrowserExceptionTag>;
