// Parser of STATUS requests: one item of a server's state, or the switching of UPDATE notifications.
#include <cstdint>

#include "ParseDispOutbound.h"
#include "ParseUtil.h"

namespace {

// The order matches StatusItem. A single empty item word is sent with its index as the code, so
// MODE gives 0 and SOURCE gives 13.
const char* const kStatusItems[] = {"MODE",   "PLAY",   "TRACK",    "POS",    "UPDATE",
                                    "ONLINE", "DRIVES", "TEMPINR",  "CD",     "FREE",
                                    "COMPR",  "LOOKUP", "UNDERRUN", "SOURCE", nullptr};
enum StatusItem {
    kMode,
    kPlay,
    kTrack,
    kPos,
    kUpdate,
    kOnline,
    kDrives,
    kTempinr,
    kCd,
    kFree,
    kCompr,
    kLookup,
    kUnderrun,
    kSource
};
// The empty entry holds index 0 so that MEDIA, TRACK and RECORD get 1 to 3; their codes are 8 +
// 256 × index.
const char* const kCdSubItems[] = {"", "MEDIA", "TRACK", "RECORD", nullptr};
const char* const kUpdateItems[] = {"CD",     "ONLINE",   "TRACKDB",    "EVERY", "TRACK",  "MODE",   "PLAY",
                                    "LOOKUP", "UNDERRUN", "PLAYLISTDB", "CACHE", "CONFIG", "SOURCE", nullptr};
enum UpdateItem {
    kUpdCd,
    kUpdOnline,
    kUpdTrackdb,
    kUpdEvery,
    kUpdTrack,
    kUpdMode,
    kUpdPlay,
    kUpdLookup,
    kUpdUnderrun,
    kUpdPlaylistdb,
    kUpdCache,
    kUpdConfig,
    kUpdSource
};
const char* const kTrackdbItems[] = {"Audio", "Text", "CoverArt", "Any", nullptr};
// Runs parallel to kTrackdbItems; Any is the union of the other three: 0x80000 | 0x10 | 0x100000.
const unsigned kTrackdbItemBits[] = {0x80000, 0x10, 0x100000, 0x180010};

constexpr int kMaxInt = 2147483647;

int Status(PacketData* record, int code, int b = 0, int c = 0, int d = 0) {
    return ParseDispTrampoline_DoStatus(record, code, b, c, d);
}

// The switches built by STATUS UPDATE.
struct Switches {
    // Every switch bit the request names.
    unsigned mentioned = 0;
    // Of the named bits, those left ON: ON sets a bit and OFF clears it.
    unsigned on = 0;
    int number = 0;
};

// tag:OFF|ON at *p as the switch bit; false when *p is not that or the value is wrong.
bool Switch(const PacketParam** p, const char* tag, Switches* s, unsigned bit) {
    // ParseIsTag is checked first because ParseTaggedOnOff returns 1 for an absent tag, while
    // Switch requires the tag.
    return ParseIsTag(*p, tag) && ParseTaggedOnOff(p, tag, &s->mentioned, &s->on, bit, true);
}

// An optional tag:OFF|ON at *p; false only for a wrong value.
bool OptionalSwitch(const PacketParam** p, const char* tag, Switches* s, unsigned bit) {
    // An absent tag succeeds without moving *p.
    return ParseTaggedOnOff(p, tag, &s->mentioned, &s->on, bit, true) != 0;
}

// EVERY:d (below 2^31) as bit: mentioned, and on when not 0; the number is its value.
bool Every(const PacketParam** p, Switches* s, unsigned bit) {
    if (!ParseIntTag(*p, "EVERY", &s->number)) return false;
    s->mentioned |= bit;
    // EVERY:0 marks the bit as mentioned but leaves it off.
    if (s->number != 0) s->on |= bit;
    *p = (*p)->Next;
    return true;
}

// CD or CD:1, then SET, RECORD [EVERY], TRAY or MEDIA.
bool ParseUpdateCd(const PacketParam* p, int count, Switches* s) {
    unsigned drive = 1;
    // The CD word is empty or CD:1; any other drive is refused.
    if (!ParseIsEmpty(p) && (!ParseDecimal(p->Value, &drive) || drive != 1)) return false;
    bool driveOne = !ParseIsEmpty(p);
    p = p->Next;
    // SET needs an explicit CD:1 and must be last; it uses bit 0x10000.
    if (ParseIsTag(p, "SET")) return driveOne && Switch(&p, "SET", s, 0x10000) && !p;
    if (ParseIsTag(p, "RECORD")) {
        // An empty RECORD must be followed by EVERY; RECORD:OFF|ON (bit 0x80) may be followed by
        // one.
        bool recordValue = !ParseIsEmpty(p);
        if (!recordValue) {
            p = p->Next;
        } else if (!Switch(&p, "RECORD", s, 0x80)) {
            return false;
        }
        bool every = ParseIsTag(p, "EVERY");
        if (every && !Every(&p, s, 0x100)) return false;
        // count includes UPDATE, so UPDATE CD RECORD:ON EVERY:5 counts 4 and gives mentioned and
        // on 0x180 with number 5.
        return count <= 4 && !p && (recordValue || every);
    }
    bool tray = ParseIsTag(p, "TRAY");
    // TRAY (0x20) or MEDIA (0x40) must be the third and last parameter.
    return count == 3 && (tray ? Switch(&p, "TRAY", s, 0x20) : Switch(&p, "MEDIA", s, 0x40));
}

bool ParseUpdateTrackdb(const PacketParam* p, Switches* s) {
    int on = ParseKeyword(p->Value, kParseOnOff);
    if (on < 0) return false;
    // ON turns on all three item bits and OFF clears them.
    s->on = on == 1 ? 0x180010 : 0;
    p = p->Next;
    // Without ITEM parameters, Audio and Text (0x80010) are mentioned; with them, only their bits
    // are. So TRACKDB:ON ITEM:CoverArt mentions 0x100000.
    s->mentioned = p ? 0 : 0x80010;
    for (; p; p = p->Next) {
        int item = ParseWordTag(p, "ITEM", kTrackdbItems);
        if (item < 0) return false;
        s->mentioned |= kTrackdbItemBits[item];
    }
    return true;
}

bool ParseUpdatePlay(const PacketParam* p, Switches* s) {
    if (!ParseIsEmpty(p) || !p->Next) return false;
    p = p->Next;
    if (ParseIsTag(p, "FLAG")) return Switch(&p, "FLAG", s, 0x200) && !p;
    if (ParseIsTag(p, "LEVEL")) return Switch(&p, "LEVEL", s, 0x20000) && !p;
    return true;  // any other parameter: no switches, the rest is not examined
}

bool ParseUpdateLookup(const PacketParam* p, Switches* s) {
    // An empty LOOKUP must be followed only by SERVICE:OFF|ON, which uses bit 0x40000.
    if (ParseIsEmpty(p)) {
        p = p->Next;
        return Switch(&p, "SERVICE", s, 0x40000) && !p;
    }
    // LOOKUP:OFF|ON followed by a final NUM uses bit 0x200000, and NUM's value is not read; alone
    // it uses 0x400.
    bool withNum = ParseIsTag(p->Next, "NUM") && !p->Next->Next;
    if (!Switch(&p, "LOOKUP", s, withNum ? 0x200000 : 0x400)) return false;
    return withNum || !p;
}

// The item after STATUS UPDATE; false for any form outside the grammar.
bool ParseStatusUpdateItem(const PacketParam* p, int count, Switches* s) {
    // q moves with each Switch while p stays at the item for the helpers.
    const PacketParam* q = p;
    switch (ParseTagIndex(p, kUpdateItems)) {
        case kUpdCd:
            return ParseUpdateCd(p, count, s);
        case kUpdOnline:
            return Switch(&q, "ONLINE", s, 0x8) && !q;
        case kUpdTrackdb:
            return ParseUpdateTrackdb(p, s);
        case kUpdEvery:
            // EVERY:d comes first, then TRACK and MODE, each optional and in that order.
            return Every(&q, s, 0x1) && OptionalSwitch(&q, "TRACK", s, 0x2) &&
                   OptionalSwitch(&q, "MODE", s, 0x4) && !q;
        case kUpdTrack:
            return Switch(&q, "TRACK", s, 0x2) && OptionalSwitch(&q, "MODE", s, 0x4) && !q;
        case kUpdMode:
            return Switch(&q, "MODE", s, 0x4) && !q;
        case kUpdPlay:
            return ParseUpdatePlay(p, s);
        case kUpdLookup:
            return ParseUpdateLookup(p, s);
        case kUpdUnderrun:
            return Switch(&q, "UNDERRUN", s, 0x800) && !q;
        case kUpdPlaylistdb:
            return Switch(&q, "PLAYLISTDB", s, 0x1000) && !q;
        case kUpdCache:
            if (!ParseIsEmpty(q)) return false;
            q = q->Next;
            return Switch(&q, "CLOSE", s, 0x2000) && !q;
        case kUpdConfig:
            return Switch(&q, "CONFIG", s, 0x4000) && !q;
        case kUpdSource:
            return Switch(&q, "SOURCE", s, 0x8000) && !q;
        default:
            return false;
    }
}

int ParseStatusCd(PacketData* record, const PacketParam* p) {
    unsigned from = 1, to = 0;
    int d, at, code;
    // CD:d alone asks for code 8 about drive d.
    if (!ParseIntDecimal(p->Value, &d)) return 0;
    p = p->Next;
    if (!p) return Status(record, 8, 0, d);
    int sub = ParseTagIndex(p, kCdSubItems);
    const PacketParam* q = p->Next;
    switch (sub) {
        case 1:  // MEDIA
            // MEDIA gives code 264 (8 + 256). Anything after it makes the last argument kMaxInt
            // instead of 0.
            return Status(record, 264, 0, d, q ? kMaxInt : 0);
        case 2:  // TRACK
            // AT:1..255 followed by another parameter sends the position itself.
            if (ParseIntTag(q, "AT", &at) && at >= 1 && at <= 255 && q->Next)
                return Status(record, 520, 0, d, at);
            if (ParseIsTag(q, "FROM")) {
                // FROM defaults to 1 and must be 1 to 255. TO defaults to 0 and, when given, must
                // not be below FROM.
                if (!ParseDecimal(q->Value, &from) || from < 1 || from > 255) return 0;
                q = q->Next;
            }
            if (ParseIsTag(q, "TO")) {
                if (!ParseDecimal(q->Value, &to) || to < from) return 0;
                q = q->Next;
            }
            // The range travels as one int: a TO beyond it is refused, not wrapped or made negative.
            if (q || !ParseFitsInt(from + 256 * static_cast<uint64_t>(to), &code)) return 0;
            // The range is sent as from + 256 × to, so FROM:3 TO:10 gives 2563 and FROM:3 alone
            // gives 3.
            return Status(record, 520, 0, d, code);
        case 3:  // RECORD, with an empty value
            // RECORD must be empty and gives code 776 (8 + 3 × 256).
            return ParseIsEmpty(p) ? Status(record, 776, 0, d) : 0;
        default:  // an empty tag or one outside the sub-items
            return 0;
    }
}

}  // namespace

int ParseTaggedOnOff(const PacketParam** cursor, const char* tag, unsigned* mentioned, unsigned* on,
                     unsigned bit, bool advance) {
    const PacketParam* p = *cursor;
    // An absent tag leaves *cursor and both masks untouched and counts as success.
    if (!ParseIsTag(p, tag)) return 1;
    int value = ParseKeyword(p->Value, kParseOnOff);
    if (value < 0) return 0;
    *mentioned |= bit;
    if (value == 1) {
        *on |= bit;
    } else {
        *on &= ~bit;
    }
    if (advance) *cursor = p->Next;
    return 1;
}

int ParseStatusUpdate(PacketData* record, const PacketParam* p) {
    Switches s;
    // The UPDATE word must be empty, and the item starts at the next parameter.
    if (!ParseIsEmpty(p) || !ParseStatusUpdateItem(p->Next, PktParamCount(record), &s)) return 0;
    // The masks hold at most 22 bits.
    return Status(record, 4, static_cast<int>(s.on), static_cast<int>(s.mentioned), s.number);
}

int ParseCmd_STATUS(PacketData* record) {
    const PacketParam* p = record->Params;
    int item = ParseTagIndex(p, kStatusItems);
    if (item < 0) return 0;
    // UPDATE and CD have their own grammars and are checked before the parameter count.
    if (item == kUpdate) return ParseStatusUpdate(record, p);
    if (item == kCd) return ParseStatusCd(record, p);
    int n = PktParamCount(record);
    const PacketParam* second = p->Next;
    int id;
    // COMPR alone must carry a value and gives code 10; an empty COMPR alone is refused.
    if (item == kCompr && n == 1) return ParseIsEmpty(p) ? 0 : Status(record, 10);
    if (!ParseIsEmpty(p)) return 0;
    // Any other empty item word alone is sent with its index as the code.
    if (n == 1) return Status(record, item);
    switch (item) {
        case kPlay:
            if (n != 2 || !ParseIsEmpty(second)) return 0;
            // Two-parameter codes add 256 or 512 to the item index: PLAY FLAG gives 257 and PLAY
            // LEVEL gives 513.
            return ParseIsTag(second, "FLAG")    ? Status(record, 257)
                   : ParseIsTag(second, "LEVEL") ? Status(record, 513)
                                                 : 0;
        case kTrack:
            return n == 2 ? Status(record, 2, 0, 983041) : 0;
        case kOnline:
            // ONLINE ID:d gives code 261 (256 + 5), with the id as the last argument.
            return ParseIntTag(second, "ID", &id) ? Status(record, 261, 0, 0, id) : 0;
        case kFree:
            if (n != 3 || !ParseIsEmptyTag(second, "COMPR") || !ParseIntTag(second->Next, "ID", &id))
                return 0;
            // FREE COMPR ID:d gives code 265 (256 + 9) with the id.
            return Status(record, 265, 0, 0, id);
        case kCompr:
            return n == 2 && ParseIntTag(second, "ID", &id) ? Status(record, 266, 0, 0, id) : 0;
        case kLookup:
            if (n != 2) return 0;
            // LOOKUP SERVICE gives 267 (256 + 11); LOOKUP ID:d gives 523 (512 + 11) with the id.
            if (ParseIsEmptyTag(second, "SERVICE")) return Status(record, 267);
            return ParseIntTag(second, "ID", &id) ? Status(record, 523, 0, 0, id) : 0;
        default:
            return 0;
    }
}
