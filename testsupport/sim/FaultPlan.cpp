/*
 * Turns fault rules to and from their command-line text and decides which action may go with which
 * request kind. Two fixed tables pair each RequestKind and FaultAction with its name, and the
 * nameOf and valueOf templates search them in both directions. parseFaultRule splits the text on
 * colons, fills a rule and then runs it through a throwaway FaultPlan::add, so text can only yield
 * a rule that add would also accept.
 */
#include "FaultPlan.h"

#include "SimNumber.h"

namespace orvosim {
namespace {

// One row of a name table.
template <typename T>
struct Named {
    T value;
    const char* name;
};

using KindName = Named<RequestKind>;
using ActionName = Named<FaultAction>;

// Linear search; "?" comes back for a value missing from the table, so a new enumerator without a
// row still prints.
template <typename T, size_t N>
const char* nameOf(const Named<T> (&table)[N], T value) {
    for (const Named<T>& row : table) {
        if (row.value == value) return row.name;
    }
    return "?";
}

// Exact, case-sensitive match on the name; *out is left alone when nothing matches.
template <typename T, size_t N>
bool valueOf(const Named<T> (&table)[N], const std::string& name, T* out) {
    for (const Named<T>& row : table) {
        if (name == row.name) return (*out = row.value, true);
    }
    return false;
}

// Rows need not follow the enum's order, since lookups go by value, but every kind that --fault
// should accept needs a row here.
constexpr KindName kKinds[] = {
    {RequestKind::Who, "who"},
    {RequestKind::Drives, "drives"},
    {RequestKind::Version, "version"},
    {RequestKind::ConfigRead, "config-read"},
    {RequestKind::PowerPoll, "power-poll"},
    {RequestKind::PowerSet, "power-set"},
    {RequestKind::CacheOpen, "cache-open"},
    {RequestKind::CacheList, "cache-list"},
    {RequestKind::AlbumTracks, "album-tracks"},
    {RequestKind::TrackDetails, "track-details"},
    {RequestKind::DeleteAlbum, "delete-album"},
    {RequestKind::DeleteTrack, "delete-track"},
    {RequestKind::AlterAlbum, "alter-album"},
    {RequestKind::CdStatus, "cd-status"},
    {RequestKind::CdMedia, "cd-media"},
    {RequestKind::CdRecStatus, "cd-record-status"},
    {RequestKind::CdUpdates, "cd-updates"},
    {RequestKind::RecUpdates, "record-updates"},
    {RequestKind::TrackUpdates, "trackdb-updates"},
    {RequestKind::ComprList, "compr-list"},
    {RequestKind::ComprDetails, "compr-details"},
    {RequestKind::Record, "record"},
    {RequestKind::RecordAbort, "record-abort"},
    {RequestKind::CdEject, "cd-eject"},
    {RequestKind::Playout, "playout"},
    {RequestKind::AlbumDetails, "album-details"},
    {RequestKind::TrackCount, "track-count"},
    {RequestKind::TrackCommit, "track-commit"},
    {RequestKind::Online, "online"},
    {RequestKind::Lookup, "lookup"},
    {RequestKind::CddbId, "cddb-id"},
    {RequestKind::FreeSpace, "free-space"},
    {RequestKind::TrackFile, "track-file"},
    {RequestKind::CheckCddb, "check-cddb"},
    {RequestKind::CreateArtist, "create-artist"},
    {RequestKind::CreateAlbum, "create-album"},
    {RequestKind::LookupInfo, "lookup-info"},
    {RequestKind::AddTrack, "add-track"},
    {RequestKind::EndChanges, "end-changes"},
    {RequestKind::CacheFind, "cache-find"},
    {RequestKind::PlaylistTracks, "playlist-tracks"},
    {RequestKind::PlaylistCommit, "playlist-commit"},
    {RequestKind::PlaylistEdit, "playlist-edit"},
    {RequestKind::BrowseUpdates, "browse-updates"},
};

// Each name here is what --fault takes as its ACTION part and what usage() lists.
constexpr ActionName kActions[] = {
    {FaultAction::NoReply, "no-reply"},
    {FaultAction::Error, "error"},
    {FaultAction::Malformed, "malformed"},
    {FaultAction::Drop, "drop"},
    {FaultAction::DropMidTransfer, "drop-mid-transfer"},
    {FaultAction::StallMidTransfer, "stall-mid-transfer"},
    {FaultAction::EmptyChunksMidTransfer, "empty-chunks-mid-transfer"},
    {FaultAction::Late, "late"},
    {FaultAction::Cut, "cut"},
    {FaultAction::TrickleMidTransfer, "trickle-mid-transfer"},
    {FaultAction::Hang, "hang"},
    {FaultAction::HangMidTransfer, "hang-mid-transfer"},
};

}  // namespace

bool FaultPlan::add(const FaultRule& rule) {
    // Only these three actions move some file bytes and then fail the transfer, so they need a
    // kind that carries a file.
    bool transfer = rule.action == FaultAction::DropMidTransfer ||
                    rule.action == FaultAction::StallMidTransfer ||
                    rule.action == FaultAction::HangMidTransfer;
    bool transferKind = rule.kind == RequestKind::TrackFile || rule.kind == RequestKind::AddTrack;
    if (transfer && !transferKind) return false;
    // These two keep sending bytes after atByte, which only a download does, so AddTrack is
    // refused as well.
    if ((rule.action == FaultAction::EmptyChunksMidTransfer ||
         rule.action == FaultAction::TrickleMidTransfer) &&
        rule.kind != RequestKind::TrackFile)
        return false;
    // Late holds a whole reply back, which has no meaning for a streamed file.
    if (rule.action == FaultAction::Late && transferKind) return false;
    // Cut counts reply bytes of a remote-control acknowledgement, so kinds on the player-message
    // port are refused. Duplicate rules are accepted and kept in order.
    if (rule.action == FaultAction::Cut && isPlayerKind(rule.kind)) return false;
    rules.push_back(rule);
    return true;
}

bool isPlayerKind(RequestKind kind) {
    // Depends on the enum order: CddbId through EndChanges are the last enumerators, so moving a
    // kind across CddbId moves it to the other port.
    return kind >= RequestKind::CddbId;
}

const char* requestKindName(RequestKind kind) {
    return nameOf(kKinds, kind);
}

bool parseRequestKind(const std::string& name, RequestKind* out) {
    return valueOf(kKinds, name, out);
}

const char* faultActionName(FaultAction action) {
    return nameOf(kActions, action);
}

bool parseFaultAction(const std::string& name, FaultAction* out) {
    return valueOf(kActions, name, out);
}

bool parseFaultRule(const std::string& text, FaultRule* out) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits on every colon, keeping empty parts, so "who::" gives three parts and the empty third
    // then fails parseDecimal.
    for (size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
        parts.push_back(text.substr(start, colon - start));
    parts.push_back(text.substr(start));
    FaultRule rule;
    if (parts.size() < 2 || !parseRequestKind(parts[0], &rule.kind) ||
        !parseFaultAction(parts[1], &rule.action))
        return false;
    const bool trickle = rule.action == FaultAction::TrickleMidTransfer;
    // Trickle takes up to six parts, the rest at most five: kind, action, skip, times and a fourth
    // number.
    if (parts.size() > (trickle ? 6u : 5u)) return false;
    if (trickle) rule.lateMs = 1000;
    // Part i fills numbers[i - 2]. For "track-file:trickle-mid-transfer:0:1:4096:250" that is skip
    // 0, times 1, atByte 4096, lateMs 250; left at four parts, lateMs stays 1000.
    uint32_t* numbers[] = {&rule.skip, &rule.times, &rule.atByte, &rule.lateMs};
    // For late the fifth part is the delay, so "who:late:2:1:500" gives skip 2, times 1, lateMs
    // 500 and leaves atByte 0.
    if (rule.action == FaultAction::Late) numbers[2] = &rule.lateMs;
    for (size_t i = 2; i < parts.size(); ++i) {
        if (!parseDecimal(parts[i], numbers[i - 2])) return false;
    }
    // Validating through a scratch plan keeps the kind and action rules in one place; *out is only
    // written once the rule passes.
    FaultPlan check;
    if (!check.add(rule)) return false;
    *out = rule;
    return true;
}

}  // namespace orvosim
