// Which requests a simulated server answers wrongly, and how: rules chosen per request kind, each
// letting a number of requests pass before it fires for a number of requests. FaultPlan is a plain
// value; the server keeps its own copy with the counters under its lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvosim {

// The requests the server tells apart. The first group arrives on the remote-control port, the
// second on the player-message port.
enum class RequestKind {
    Who,             // WHO DESTINATION
    Drives,          // STATUS DRIVES
    Version,         // VERSION SUPPORT
    ConfigRead,      // CONFIG READ ... ITEM ...
    PowerPoll,       // STATUS POWER MODE
    PowerSet,        // SYSTEM POWER MODE
    CacheOpen,       // SEARCH CACHE OPEN
    CacheList,       // SEARCH CACHE LIST (each page)
    AlbumTracks,     // SEARCH MEDIA ID TRACK (each page)
    TrackDetails,    // SEARCH TRACK ID
    DeleteAlbum,     // DELETE MEDIA ID
    DeleteTrack,     // DELETE TRACK ID
    AlterAlbum,      // ALTER MEDIA ID
    CdStatus,        // STATUS CD
    CdMedia,         // STATUS CD MEDIA
    CdRecStatus,     // STATUS CD RECORD
    CdUpdates,       // STATUS UPDATE CD SET, or STATUS UPDATE CD TRAY|MEDIA
    RecUpdates,      // STATUS UPDATE CD RECORD EVERY
    TrackUpdates,    // STATUS UPDATE TRACKDB
    ComprList,       // STATUS COMPR class
    ComprDetails,    // STATUS COMPR ID
    Record,          // RECORD CD [COMPR] [TRACK...|FROM TO]
    RecordAbort,     // RECORD CD ABORT
    CdEject,         // RECORD CD OPEN|CLOSE|TOGGLE
    Playout,         // any request to a playout zone
    AlbumDetails,    // SEARCH MEDIA ID (no TRACK)
    TrackCount,      // SEARCH COUNT TRACKDB
    TrackCommit,     // SEARCH COMMIT TAG
    Online,          // ONLINE WANT, STATUS ONLINE, STATUS UPDATE ONLINE
    Lookup,          // ONLINE UPDATE TRACKDB, LOOKUP MEDIA, STATUS LOOKUP, STATUS UPDATE LOOKUP
    CacheFind,       // SEARCH CACHE FIND
    PlaylistTracks,  // SEARCH PLAYLIST ID TRACK (each page)
    PlaylistCommit,  // SEARCH COMMIT [ID...] [PLAYLIST|NAME] (each chunk)
    PlaylistEdit,    // DELETE PLAYLIST ID, ALTER PLAYLIST ID NAME, PRESET ID CLEAR
    BrowseUpdates,   // STATUS UPDATE PLAYLISTDB, STATUS UPDATE CACHE CLOSE
    CddbId,          // CddbIdRequest
    FreeSpace,       // FreeSpaceRequest
    TrackFile,       // TrackFileRequest (a download)
    CheckCddb,       // CheckCddbRequest
    CreateArtist,    // CreateArtistRequest
    CreateAlbum,     // CreateAlbumRequest
    LookupInfo,      // LookupInfoRequest
    AddTrack,        // AddTrackRequest (an upload)
    EndChanges,      // EndChangesMessage
};

enum class FaultAction {
    NoReply,                 // read the request, answer nothing
    Error,                   // an ERROR acknowledgement, or an ErrorReply message
    Malformed,               // an OK acknowledgement of the wrong shape, or a reply of an unexpected type
    Drop,                    // close the connection instead of answering
    DropMidTransfer,         // TrackFile, AddTrack: close after atByte bytes of the file
    Late,                    // the normal reply, sent lateMs after the request (not TrackFile, AddTrack),
                             // or none when the client closes first
    StallMidTransfer,        // TrackFile, AddTrack: stop after atByte bytes of the file and wait
    Cut,                     // remote-control kinds: send the first atByte bytes of the reply, then close
    EmptyChunksMidTransfer,  // TrackFile: after atByte bytes, chunks of no bytes until the client speaks
    TrickleMidTransfer,      // TrackFile: after atByte bytes, one byte every lateMs until the client goes
    Hang,                    // from this request on the server answers nothing on either port and serves
                             // no new connection (the system still accepts them): a stopped process
    HangMidTransfer,         // TrackFile, AddTrack: Hang after atByte bytes of the file, the rest unread
};

struct FaultRule {
    RequestKind kind = RequestKind::Who;
    FaultAction action = FaultAction::NoReply;
    uint32_t skip = 0;    // requests of this kind answered normally first
    uint32_t times = 0;   // requests faulted after those; 0 = every one
    uint32_t atByte = 0;  // for the transfer actions: file bytes moved before the fault; for Cut:
                          // reply bytes sent before the close
    uint32_t lateMs = 0;  // for Late: how long the reply is held back; for TrickleMidTransfer: the
                          // pause before each byte
};

struct FaultPlan {
    std::vector<FaultRule> rules;
    // When 0 or more: the server is put into standby, and after SYSTEM POWER MODE RUN it still reports
    // STANDBY to this many polls before it reports RUN.
    int standbyPolls = -1;

    // Adds a rule; false (and nothing added) when the action does not fit the kind.
    bool add(const FaultRule& rule);
};

// True for the kinds served on the player-message port.
bool isPlayerKind(RequestKind kind);
// Command-line names ("who", "add-track", "drop-mid-transfer"); false for an unknown name.
const char* requestKindName(RequestKind kind);
bool parseRequestKind(const std::string& name, RequestKind* out);
const char* faultActionName(FaultAction action);
bool parseFaultAction(const std::string& name, FaultAction* out);
// Parses "KIND:ACTION[:SKIP[:TIMES[:ATBYTE]]]" into a rule; for late the last number is lateMs, and
// trickle-mid-transfer takes a sixth part, lateMs (1000 when left out).
bool parseFaultRule(const std::string& text, FaultRule* out);

}  // namespace orvosim
