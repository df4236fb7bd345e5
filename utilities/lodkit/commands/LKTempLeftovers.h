// What a Clone that was killed in mid-album leaves in its folder for temporary files: the album
// folder it made there (CFileMedia's name for the album's title, with any "(n)" a second one of
// that title got), holding some of the album's track files (CTrack::IsMediaFileName). Nothing else
// of the folder is touched. No state; main thread, as the command.
#pragma once

#include <string>

#include "media/CAlbumList.h"

// Removes below temp each album folder of a title of albums that holds track files and nothing
// else (no folder, link or other file); how many went. Failures are ignored: what cannot be
// removed stays.
int LKRemoveLeftAlbumFolders(const std::string& temp, const CAlbumList& albums);
