// The element and attribute names of the backup catalogue, shared by its writer (CCatalogueText)
// and its reader (CBackupXML). Case-sensitive, as the catalogues of earlier runs hold them.
#pragma once

namespace catalogue {

constexpr const char* kRoot = "Orvo_Sever_Backup";
constexpr const char* kAlbums = "Albums";
constexpr const char* kTracks = "Tracks";
constexpr const char* kAlbum = "Album";
constexpr const char* kTrack = "Track";
constexpr const char* kArtist = "Artist";
constexpr const char* kCddbId = "CDDBID";
constexpr const char* kGenre = "Genre";
constexpr const char* kSubGenre = "SubGenre";
constexpr const char* kTitle = "Title";
constexpr const char* kId = "ID";
constexpr const char* kAlbumId = "AlbumID";
constexpr const char* kTrackIndex = "TrackIndex";
constexpr const char* kLength = "Length";
constexpr const char* kFileName = "FileName";
constexpr const char* kName = "Name";
constexpr const char* kType = "Type";

}  // namespace catalogue
