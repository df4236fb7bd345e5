// Failures of the importer (message base 74); code 1 is the user's abort, code 5 a lack of space.
#pragma once

#include "messages/CComponentException.h"

// The codes of the importer's failures; callers tell the abort and the lack of space apart.
struct CLKImporterCodes {
    static constexpr int kAborted = 1;  // the user's abort
    static constexpr int kConnectFailed = 2;
    static constexpr int kAlbumInfoFailed = 3;  // listing the albums or their tracks
    static constexpr int kImportFailed = 4;     // fetching an album's files
    static constexpr int kNoSpace = 5;          // the media path's drive lacks room for the album
    static constexpr int kPlaylistsFailed = 6;
};

using CLKImporterException =
    CComponentException<struct CLKImporterExceptionTag, SystemText::Never, CLKImporterCodes::kAborted>;
