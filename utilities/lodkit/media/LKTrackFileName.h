// The names of the track files that a Clone's importer makes in an album folder, as one rule: the
// track's index in two digits at least and "_", then a name as CFileMedia::SanitiseName leaves it
// (its extension included). CTrack::MakeMediaPath makes them from LKTrackFilePrefix and
// CFileMedia::BuildPath sanitises them; the clean-up of a Clone's folder (CLKCloneFolder) removes
// only files whose names keep LKIsTrackFileName. A change to the names made must be made here, or
// the clean-up would leave the new files, or take others. Pure functions; thread-safe.
#pragma once

#include <string>

// What a track file's name starts with for the track at index (from 1): "%02d_".
std::string LKTrackFilePrefix(int index);
// Whether name (one component, the host's bytes) could be the name of a track file: the prefix,
// then a sanitised name.
bool LKIsTrackFileName(const std::string& name);
