// Parser of SEARCH requests: open, page, count, join, commit, delete and rename searches of the music
// library, and the server-side browse caches.
#include "ParseDispOutbound.h"
#include "ParseUtil.h"

namespace {

// The order matches SearchItem. For MEDIA, PLAYLIST and INFO with one follower, the index itself
// (1, 2 or 10) is the search code.
const char* const kSearchItems[] = {"TRACK",  "MEDIA",  "PLAYLIST", "CATEGORIES", "COUNT", "LIST",  "JOIN",
                                    "COMMIT", "DELETE", "RENAME",   "INFO",       "CACHE", "RESET", nullptr};
enum SearchItem {
    kTrack,
    kMedia,
    kPlaylist,
    kCategories,
    kCount,
    kList,
    kJoin,
    kCommit,
    kDelete,
    kRename,
    kInfo,
    kCache,
    kReset
};
const char* const kDatabases[] = {"TAG", "TRACKDB", "PLAYLISTDB", "SPLISTDB", nullptr};
const char* const kCountOptions[] = {"NOT", "LIKE", "MATCHING", "CASE", "RECYCLE", "SAVE", nullptr};
const char* const kCommitOptions[] = {"NOW", "DPLIST", "SPLIST", "NAME", "DELETE", "REPLACE", nullptr};
const char* const kCacheOps[] = {"OPEN", "LIST", "FIND", "CLOSE", nullptr};
const char* const kCacheKinds[] = {"TRACK",  "MEDIA",       "ARTIST",     "PLAYLIST", "GENRE",
                                   "PRESET", "ARTISTMEDIA", "GENREMEDIA", nullptr};
// Holds one letter per entry of kCacheKinds, in the same order. A letter's position is the cache
// number m that every cache code is built from.
const char* const kCacheMarkers = "tmapgrAG";

// Sent in place of a count when a cache list starts at an AT position.
constexpr int kMaxInt = 2147483647;

int Search(PacketData* record, int q1, int q2 = 0, int q3 = 0, const char* text4 = nullptr, int q5 = 0,
           const char* text6 = nullptr, int q7 = 0) {
    return ParseDispTrampoline_DoSearch(record, q1, q2, q3, text4, q5, text6, q7);
}

// tag:d with a non-zero value.
bool NonZeroTag(const PacketParam* p, const char* tag, int* out) {
    return ParseIntTag(p, tag, out) && *out != 0;
}

// ID with an empty value (0) or ID:d.
bool IdOrEmpty(const PacketParam* p, int* id) {
    *id = 0;
    // *id is set to 0 first so that an empty ID yields 0.
    return ParseIsEmptyTag(p, "ID") || ParseIntTag(p, "ID", id);
}

int ParseSearchTrack(PacketData* record, const PacketParam* p) {
    int id;
    // TRACK needs ID or ID:d. An empty FULL after it gives detail 1, any other empty parameter
    // gives detail 2, and nothing gives detail 0.
    if (!IdOrEmpty(p->Next, &id)) return 0;
    const PacketParam* q = p->Next->Next;
    int detail = 0;
    if (ParseIsEmptyTag(q, "FULL")) {
        detail = 1;
    } else if (q) {
        if (!ParseIsEmpty(q)) return 0;
        detail = 2;
    }
    return Search(record, 0, detail, id);
}

// MEDIA or PLAYLIST with an ID and more: a page of its tracks, or an entry of another form.
int ParseSearchEntry(PacketData* record, const PacketParam* p, int item) {
    int id, from, count;
    const PacketParam* q = p->Next;
    if (!ParseIntTag(q, "ID", &id)) return 0;
    q = q->Next;
    const PacketParam* fromP = q ? q->Next : nullptr;
    const PacketParam* forP = fromP ? fromP->Next : nullptr;
    // The page form is exactly an empty TRACK, FROM:d and FOR:d, both non-zero, with an optional
    // empty NONE last.
    if (ParseIsEmptyTag(q, "TRACK") && NonZeroTag(fromP, "FROM", &from) && NonZeroTag(forP, "FOR", &count)) {
        const PacketParam* rest = forP->Next;
        int none = 0;
        if (rest) {
            if (!ParseIsEmptyTag(rest, "NONE") || rest->Next) return 0;
            none = 0x100;
        }
        // MEDIA ID:5 TRACK FROM:1 FOR:10 gives code 0x201, from 1, id 5 and count 10; with NONE
        // the code is 0x301.
        return Search(record, (0x200 | item) + none, from, id, nullptr, count);
    }
    // Any other follower of the ID is passed as form 0x400, with -1 for both from and count.
    return Search(record, 0x400 | item, -1, id, nullptr, -1);
}

int ParseSearchCount(PacketData* record, const PacketParam* p) {
    // COUNT's own value is empty or NONE; NONE turns code 4 into 0x104.
    bool none = PktTagEquals(p->Value, "NONE");
    if (!ParseIsEmpty(p) && !none) return 0;
    const PacketParam* q = p->Next;
    int db = ParseTagIndex(q, kDatabases);
    int tag = 0;
    // The TAG database word must carry a non-zero TAG:d; the other database words must be empty.
    if (db < 0 || (db == 0 ? !NonZeroTag(q, "TAG", &tag) : !ParseIsEmpty(q))) return 0;
    q = q->Next;
    if (!ParseIsTextTag(q, "CAT")) return 0;
    const char* category = q->Value;
    const char* pattern = nullptr;
    int bits = 0;
    int last = -1;
    for (q = q->Next; q; q = q->Next) {
        int option = ParseTagIndex(q, kCountOptions);
        if (option <= last) return 0;  // outside the list, repeated or out of order
        last = option;
        bool withText = option == 1 || option == 2;  // LIKE, MATCHING
        // LIKE and MATCHING need a value, which becomes the pattern; every other option must be
        // empty.
        if (withText ? ParseIsEmpty(q) : !ParseIsEmpty(q)) return 0;
        if (withText) pattern = q->Value;
        bits |= 1 << option;
    }
    // The option bits are NOT 1, LIKE 2, MATCHING 4, CASE 8, RECYCLE 16 and SAVE 32. LIKE and
    // MATCHING exclude each other, CASE needs MATCHING, RECYCLE and SAVE exclude each other, and
    // NOT needs LIKE or MATCHING. So NOT LIKE:x gives 3 and is accepted.
    if ((bits & 6) == 6 || ((bits & 8) && !(bits & 4)) || (bits & 48) == 48 || ((bits & 1) && !(bits & 6))) {
        return 0;
    }
    return Search(record, none ? 0x104 : 4, db, tag, category, bits, pattern);
}

int ParseSearchList(PacketData* record, const PacketParam* p) {
    int tag, from, count;
    const PacketParam* q = p->Next;
    // At least five parameters are needed: LIST, TAG:d, one CAT, FROM and FOR.
    if (PktParamCount(record) <= 4 || !ParseIntTag(q, "TAG", &tag)) return 0;
    q = q->Next;
    int bits = 0;
    if (ParseIsEmptyTag(q, "ORDERED")) {
        bits |= 1;
        q = q->Next;
    }
    if (!ParseIsTextTag(q, "CAT")) return 0;
    while (ParseIsTextTag(q, "CAT")) q = q->Next;
    if (ParseIsEmptyTag(q, "UNIQUE")) {
        bits |= 2;
        q = q->Next;
    }
    // FROM must fit in 24 bits so that FOR, capped at 127, can ride in the bits above it.
    if (!ParseIntTag(q, "FROM", &from) || from < 1 || from > 16777215 ||
        !NonZeroTag(q->Next, "FOR", &count)) {
        return 0;
    }
    // FROM:5 FOR:200 becomes count 127, and the third argument is 5 + 127 × 16777216 = 2130706437.
    if (count > 127) count = 127;
    return Search(record, 5, tag, from + (count << 24), nullptr, bits);  // at most 2^31 - 1
}

int ParseSearchJoin(PacketData* record, const PacketParam* p) {
    unsigned tag;
    const PacketParam* q = p->Next;
    if (!ParseDecimalTag(q, "TAG", &tag)) return 0;
    while (ParseDecimalTag(q, "TAG", &tag)) q = q->Next;
    if (!q) return Search(record, 6, 0);
    return ParseIsEmptyTag(q, "DELETE") ? Search(record, 6, 1) : 0;
}

// COMMIT with a tag and its options.
int ParseSearchCommitTag(PacketData* record, const PacketParam* q) {
    int tag, playlist = 0;
    if (!ParseIntTag(q, "TAG", &tag)) return 0;
    int bits = 0;
    int last = -1;
    const char* name = nullptr;
    for (q = q->Next; q; q = q->Next) {
        int option = ParseTagIndex(q, kCommitOptions);
        // Options must follow the kCommitOptions order without repeats; an unknown tag gives -1
        // and also fails here.
        if (option <= last) return 0;
        last = option;
        // SPLIST may be empty or carry a non-zero playlist number.
        if (option == 2 && !ParseIsEmpty(q)) {  // SPLIST:d
            if (!NonZeroTag(q, "SPLIST", &playlist)) return 0;
        } else if (option == 3) {  // NAME:t
            if (ParseIsEmpty(q)) return 0;
            name = q->Value;
        } else if (!ParseIsEmpty(q)) {
            return 0;
        }
        bits |= 1 << option;
    }
    // The bits are NOW 1, DPLIST 2, SPLIST 4, NAME 8, DELETE 16 and REPLACE 32. Exactly one of
    // DPLIST or SPLIST is required. NAME is required exactly when there is no SPLIST number, and
    // REPLACE is never allowed with one. TAG:3 SPLIST:9 gives bits 4 with playlist 9; TAG:3 DPLIST
    // NAME:x gives bits 10.
    bool onePlaylistKind = ((bits & 2) != 0) != ((bits & 4) != 0);
    bool nameWanted = playlist == 0;
    if (!onePlaylistKind || ((bits & 8) != 0) != nameWanted || (playlist != 0 && (bits & 32))) return 0;
    return Search(record, 7, 0, tag, name, bits, nullptr, playlist);
}

// REPLACE (empty) as the last parameter, or nothing; 32 or 0, -1 for anything else.
int ReplaceFlag(const PacketParam* q) {
    if (!q) return 0;
    // 32 is the REPLACE bit of the commit options.
    return ParseIsEmptyTag(q, "REPLACE") && !q->Next ? 32 : -1;
}

// COMMIT with a list of ids, then nothing, a playlist or a name.
int ParseSearchCommitList(PacketData* record, const PacketParam* p) {
    const PacketParam* q = p->Next;
    if (ParseIsTag(q, "TAG")) return ParseSearchCommitTag(record, q);
    int id = 0, playlist;
    int ids = 0;
    // Each ID:d overwrites id, so only the last one is passed.
    for (; ParseIsTag(q, "ID"); q = q->Next, ++ids) {
        if (!ParseIntDecimal(q->Value, &id)) return 0;
    }
    // IDs alone, or nothing at all, give mode 3 with the last id, or 0 when there were none.
    if (!q) return Search(record, 7, 3, id);
    int replace = ReplaceFlag(q->Next);
    if (replace < 0) return 0;
    // PLAYLIST:d needs at least one ID and gives mode 1. NAME:t gives mode 2 with the last id.
    // Either may be followed by REPLACE as the final parameter.
    if (ids > 0 && ParseIntTag(q, "PLAYLIST", &playlist))
        return Search(record, 7, 1, playlist, nullptr, replace);
    return ParseIsTextTag(q, "NAME") ? Search(record, 7, 2, id, q->Value, replace) : 0;
}

int ParseSearchDelete(PacketData* record, const PacketParam* p) {
    const PacketParam* q = p->Next;
    int tag;
    // TAG ALL alone is mode 1, ENTRY TAG:d is mode 2 with the tag, and a list of non-zero TAG:d
    // values is mode 0 with no tag passed.
    if (ParseIsEmptyTag(q, "TAG"))
        return ParseIsEmptyTag(q->Next, "ALL") && !q->Next->Next ? Search(record, 8, 1) : 0;
    if (ParseIsEmptyTag(q, "ENTRY")) {
        return NonZeroTag(q->Next, "TAG", &tag) && !q->Next->Next ? Search(record, 8, 2, tag) : 0;
    }
    if (!NonZeroTag(q, "TAG", &tag)) return 0;
    for (q = q->Next; q; q = q->Next) {
        if (!NonZeroTag(q, "TAG", &tag)) return 0;
    }
    return Search(record, 8, 0);
}

// MARKER:t at q: the marker number of its first character, -1 when it names no cache.
int Marker(const PacketParam* q) {
    // Only the first character of the value counts, and a character outside kCacheMarkers gives
    // -1.
    return ParseIsTextTag(q, "MARKER") ? ParseSearchMarker(q->Value[0], kCacheMarkers) : -1;
}

int ParseSearchCacheList(PacketData* record, const PacketParam* q, int m) {
    const char* marker = q->Value;
    int at, from = 0, count = 0;
    q = q->Next;
    // AT:d followed by any parameter passes code 16m + 1, the position, kMaxInt as the count, and
    // the following node.
    if (NonZeroTag(q, "AT", &at) && q->Next) {
        // The node after AT travels as the address of its tag (the node's first field).
        return Search(record, 11, 16 * m + 1, at, marker, kMaxInt, q->Next->Tag);
    }
    if (ParseIsTag(q, "FROM")) {
        if (!NonZeroTag(q, "FROM", &from)) return 0;
        q = q->Next;
    }
    if (ParseIsTag(q, "FOR")) {
        if (!NonZeroTag(q, "FOR", &count)) return 0;
        q = q->Next;
    }
    int fixed = 0;
    if (ParseIsEmptyTag(q, "FIXED")) {
        fixed = 6;
        q = q->Next;
    }
    if (q) return 0;
    // FIXED adds 6, so for m = 1 the code is 17, or 23 with FIXED. A missing FROM or FOR passes 0.
    return Search(record, 11, 16 * m + 1 + fixed, from, marker, count);
}

// The flags PREV 0x100 or NEXT 0x200 (only with a START) and FOR 0x400, ending the request.
bool FindFlags(const PacketParam* q, bool withStart, int* flags) {
    *flags = 0;
    // PREV and NEXT are read only after a START and exclude each other. Nothing may follow these
    // flags.
    if (withStart && ParseIsEmptyTag(q, "PREV")) {
        *flags |= 0x100;
        q = q->Next;
    } else if (withStart && ParseIsEmptyTag(q, "NEXT")) {
        *flags |= 0x200;
        q = q->Next;
    }
    if (ParseIsEmptyTag(q, "FOR")) {
        *flags |= 0x400;
        q = q->Next;
    }
    return q == nullptr;
}

int ParseSearchCacheFind(PacketData* record, const PacketParam* q, int m) {
    const char* marker = q->Value;
    int id;
    int flags;
    q = q->Next;
    // ID:d must be last and gives code 16m + 8 with the id.
    if (ParseIntTag(q, "ID", &id)) return q->Next ? 0 : Search(record, 11, 16 * m + 8, id, marker, m);
    if (ParseIsTag(q, "START")) {
        // START:t gives code 16m + 9 with the start text.
        return FindFlags(q->Next, true, &flags) ? Search(record, 11, 16 * m + 9, flags, marker, m, q->Value)
                                                : 0;
    }
    if (!ParseIsTextTag(q, "NAME")) return 0;
    const char* name = q->Value;
    bool start = ParseIsTag(q->Next, "START");
    if (start) q = q->Next;
    if (!FindFlags(q->Next, start, &flags)) return 0;
    // NAME:t, optionally followed by START, gives code 16m + 10, or 16m + 11 with START, and
    // passes the name.
    return Search(record, 11, 16 * m + (start ? 11 : 10), flags, marker, m, name);
}

int ParseSearchCache(PacketData* record, const PacketParam* p) {
    const PacketParam* q = p->Next;
    int op = ParseTagIndex(q, kCacheOps);
    int n = PktParamCount(record);
    if (op == 0) {
        int kind = ParseKeyword(q->Value, kCacheKinds);
        // OPEN passes 16 × kind with the kind's text, so OPEN:ARTIST (kind 2) gives code 32.
        return kind < 0 ? 0 : Search(record, 11, 16 * kind, 0, q->Value, kind);
    }
    // LIST, FIND and CLOSE must be empty and followed by MARKER:t naming a cache.
    if (op < 0 || !ParseIsEmpty(q)) return 0;
    int m = Marker(q->Next);
    if (m < 0) return 0;
    switch (op) {
        case 1:
            return ParseSearchCacheList(record, q->Next, m);
        case 2:
            // FIND needs at least one parameter after the marker.
            return n >= 4 ? ParseSearchCacheFind(record, q->Next, m) : 0;
        default:  // CLOSE
            // CLOSE takes nothing after the marker and gives code 16m + 3.
            return n == 3 ? Search(record, 11, 16 * m + 3, 0, q->Next->Value, m) : 0;
    }
}

}  // namespace

int ParseSearchMarker(char c, const char* letters) {
    // The terminator is never compared, so a null character gives -1.
    for (int i = 0; letters[i]; ++i) {
        if (letters[i] == c) return i;
    }
    return -1;
}

int ParseCmd_SEARCH(PacketData* record) {
    const PacketParam* p = record->Params;
    int item = ParseTagIndex(p, kSearchItems);
    int n = PktParamCount(record);
    if (item < 0) return 0;
    // COUNT is tested before the empty check because its value may be NONE.
    if (item == kCount) return n > 2 ? ParseSearchCount(record, p) : 0;
    if (!ParseIsEmpty(p)) return 0;
    const PacketParam* second = p->Next;
    int id;
    int db;
    switch (item) {
        case kTrack:
            return ParseSearchTrack(record, p);
        case kMedia:
        case kPlaylist:
        case kInfo:
            if (n == 2) return IdOrEmpty(second, &id) ? Search(record, item, 0, id) : 0;
            return n > 2 && item != kInfo ? ParseSearchEntry(record, p, item) : 0;
        case kCategories:
            db = ParseTagIndex(second, kDatabases);
            // CATEGORIES takes one empty database word, whose index becomes the second argument.
            return n == 2 && db >= 0 && ParseIsEmpty(second) ? Search(record, 3, db) : 0;
        case kList:
            return ParseSearchList(record, p);
        case kJoin:
            return ParseSearchJoin(record, p);
        case kCommit:
            return ParseSearchCommitList(record, p);
        case kDelete:
            return n >= 2 ? ParseSearchDelete(record, p) : 0;
        case kRename:
            if (n != 3 || !ParseIsTextTag(second, "PLAYLIST") || !ParseIsTextTag(second->Next, "TO"))
                return 0;
            // The old playlist name goes as the fourth argument and the new one as the sixth.
            return Search(record, 9, 0, 0, second->Value, 0, second->Next->Value);
        case kCache:
            return n > 1 ? ParseSearchCache(record, p) : 0;
        case kReset:
            // RESET takes exactly one more parameter: an empty TRACKDB.
            return n == 2 && ParseIsEmptyTag(second, "TRACKDB") ? Search(record, 12) : 0;
        default:
            return 0;
    }
}
