// Parsers of the playout and library-edit request words: PLAY, STOP, RECORD, ALTER, LOOKUP, PRESET.
#include "ParseDispOutbound.h"
#include "ParseUtil.h"

namespace {

// The index of an entry is the op code RECORD passes on: 0 to 3 are bare operations, 4 is TRACK, 6
// is TOGGLE, and 5 (RANGE) is refused as a word because ranges are written with FROM and TO.
const char* const kRecordOps[] = {"ABORT", "OPEN", "CLOSE", "READ", "TRACK", "RANGE", "TOGGLE", nullptr};
const char* const kAlterKinds[] = {"TRACK", "MEDIA", "PLAYLIST", "PRESET", nullptr};
const char* const kLookupItems[] = {"Text", "CoverArt", nullptr};  // bits 1 and 2
const char* const kPresetItems[] = {"SET", "CLEAR", nullptr};
const char* const kPresetKinds[] = {"LIBRARY", "ARTIST", "GENRE", "ID", "NAME", nullptr};
const char* const kStopKinds[] = {"TRACK", "MEDIA", "PLAYLIST", nullptr};

// FLAG, then one or two RANDOM:OFF|ON or REPEAT:OFF|ON in any order.
int ParsePlayFlag(PacketData* record, const PacketParam* p) {
    // The count includes FLAG itself, so 2 or 3 means one or two switches. RANDOM adds 1 for OFF
    // or 2 for ON, and REPEAT adds 4 or 8, so RANDOM:ON REPEAT:OFF gives 6.
    int n = PktParamCount(record);
    if (n < 2 || n > 3) return 0;
    unsigned bits = 0;
    for (p = p->Next; p; p = p->Next) {
        unsigned bit = ParseIsTag(p, "RANDOM") ? 1 : ParseIsTag(p, "REPEAT") ? 4 : 0;
        if (bit == 0 || !ParseOnOffBit(p, &bits, bit)) return 0;
    }
    return ParseDispTrampoline_DoPlay(record, 4, static_cast<int>(bits), 0);  // a mask of 4 bits
}

// tag:s (bit) or tag followed by REL:s (bit << 1); moves *p past it. 0 when malformed, -1 when absent.
int ParsePlayLevel(const PacketParam** p, const char* tag, unsigned bit, unsigned* bits, int* value) {
    if (!ParseIsTag(*p, tag)) return -1;
    if (ParseSignedDecimal((*p)->Value, value)) {
        *bits |= bit;
        *p = (*p)->Next;
        return 1;
    }
    // The relative form needs an empty tag, so LEVEL:abc is refused rather than read as relative.
    // LEVEL REL:-3 sets bit << 1 with value -3 and skips both nodes.
    if (!ParseIsEmpty(*p) || !ParseSignedTag((*p)->Next, "REL", value)) return 0;
    *bits |= bit << 1;
    *p = (*p)->Next->Next;
    return 1;
}

// LEVEL, BALANCE and MUTE, each optional, in this order. -1 when none of them is there.
int ParsePlayLevels(PacketData* record, const PacketParam* p) {
    unsigned bits = 0;
    int level = 0, balance = 0;
    // LEVEL sets 0x100 (absolute) or 0x200 (relative), BALANCE 0x400 or 0x800, and MUTE sets OFF
    // 0x1000, ON 0x2000 or TOGGLE 0x4000.
    int r = ParsePlayLevel(&p, "LEVEL", 0x100, &bits, &level);
    if (r == 0) return 0;
    r = ParsePlayLevel(&p, "BALANCE", 0x400, &bits, &balance);
    if (r == 0) return 0;
    if (ParseIsTag(p, "MUTE")) {
        if (ParseIsEmpty(p) && ParseIsEmptyTag(p->Next, "TOGGLE")) {
            bits |= 0x4000;
        } else if (!ParseOnOffBit(p, &bits, 0x1000)) {
            return 0;
        }
    }
    // -1 tells ParseCmd_PLAY to try the RATIO and SKIP forms at the same parameter.
    if (bits == 0) return -1;
    // The code is the mask with 5 OR'd into its low bits, so LEVEL:10 alone gives code 0x105,
    // level 10 and balance 0.
    return ParseDispTrampoline_DoPlay(record, static_cast<int>(bits | 5), level, balance);
}

}  // namespace

int ParseCmd_PLAY(PacketData* record) {
    const PacketParam* p = record->Params;
    if (!p) return ParseDispTrampoline_DoPlay(record, 0, 0, 0);
    if (ParseIsEmptyTag(p, "FLAG")) return ParsePlayFlag(record, p);
    int r = ParsePlayLevels(record, p);
    // A 0 from the level forms is a grammar error and is returned as is; only -1 falls through.
    if (r >= 0) return r;
    int n = PktParamCount(record);
    int ratio;
    // RATIO must be the only parameter and must not be 0; code 1 carries it.
    if (n == 1 && ParseIntTag(p, "RATIO", &ratio) && ratio != 0) {
        return ParseDispTrampoline_DoPlay(record, 1, ratio, 0);
    }
    // SKIP takes exactly one follower. REL:s gives code 2 with that offset, an empty ABS gives
    // code 3 with 0, and ABS:d gives code 3 with d.
    if (n != 2 || !ParseIsEmptyTag(p, "SKIP")) return 0;
    const PacketParam* q = p->Next;
    int rel;
    if (ParseSignedTag(q, "REL", &rel)) return ParseDispTrampoline_DoPlay(record, 2, rel, 0);
    int abs = 0;
    if (ParseIsEmptyTag(q, "ABS") || ParseIntTag(q, "ABS", &abs)) {
        return ParseDispTrampoline_DoPlay(record, 3, abs, 0);
    }
    return 0;
}

int ParseCmd_STOP(PacketData* record) {
    const PacketParam* p = record->Params;
    int n = PktParamCount(record);
    if (n == 0) return ParseDispTrampoline_DoStop(record, 3, 0);
    if (n != 2 || !ParseIsEmptyTag(p, "AFTER")) return 0;
    const PacketParam* q = p->Next;
    int kind = ParseTagIndex(q, kStopKinds);
    // PLAYLIST (index 2) takes no count, so its value must be empty.
    if (kind == 2) return ParseIsEmpty(q) ? ParseDispTrampoline_DoStop(record, 2, 0) : 0;
    if (kind < 0) return 0;
    int count = 1;
    // An empty TRACK or MEDIA means a count of 1. AFTER TRACK:3 gives count 3, and a count of 0 is
    // refused.
    if (!ParseIsEmpty(q) && (!ParseIntDecimal(q->Value, &count) || count == 0)) return 0;
    return ParseDispTrampoline_DoStop(record, kind, count);
}

int ParseCmd_RECORD(PacketData* record) {
    int d, c = 0;
    const PacketParam* p = record->Params;
    if (!ParseIntTag(p, "CD", &d)) return 0;
    p = p->Next;
    // CD alone is sent as form 5 with from 1, to -1 and no compression.
    if (!p) return ParseDispTrampoline_DoRecord(record, 5, d, 0, 1, -1);
    bool withCompression = ParseIsTag(p, "COMPR");
    if (withCompression) {
        if (!ParseIntDecimal(p->Value, &c)) return 0;
        p = p->Next;
        if (!p) return ParseDispTrampoline_DoRecord(record, 5, d, c, 1, -1);
        // After COMPR only TRACK, FROM or TO may follow, so the bare operations and TOGGLE never
        // carry a compression value.
        if (!ParseIsTag(p, "TRACK") && !ParseIsTag(p, "FROM") && !ParseIsTag(p, "TO")) return 0;
    }
    int op = ParseTagIndex(p, kRecordOps);
    if (op >= 0 && op <= 3) {
        // ABORT, OPEN, CLOSE and READ must be empty and last; they pass op and d only.
        if (!ParseIsEmpty(p) || p->Next) return 0;
        return ParseDispTrampoline_DoRecord(record, op, d, 0, 0, 0);
    }
    unsigned track;
    if (op == 4) {
        // This TRACK and every parameter after it must be TRACK:d. The numbers are only checked;
        // the call carries d and c.
        for (; p; p = p->Next) {
            if (!ParseDecimalTag(p, "TRACK", &track)) return 0;
        }
        return ParseDispTrampoline_DoRecord(record, 4, d, c, 0, 0);
    }
    if (op == 5) return 0;
    if (op == 6) return ParseIsEmpty(p) ? ParseDispTrampoline_DoRecord(record, 6, d, 0, 0, 0) : 0;
    // With FROM:2 TO:5 the call gets from 2 and to 5. A value below 1 or a TO below FROM is
    // refused, and an unknown tag stays in p and is refused below.
    int from = 1, to = -1;
    if (ParseIsTag(p, "FROM")) {
        if (!ParseSignedDecimal(p->Value, &from) || from < 1) return 0;
        p = p->Next;
    }
    if (ParseIsTag(p, "TO")) {
        if (!ParseSignedDecimal(p->Value, &to) || to < 1 || from > to) return 0;
        p = p->Next;
    }
    if (p) return 0;
    return ParseDispTrampoline_DoRecord(record, 5, d, c, from, to);
}

int ParseCmd_ALTER(PacketData* record) {
    const PacketParam* p = record->Params;
    int n = PktParamCount(record);
    int kind = ParseTagIndex(p, kAlterKinds);
    int id;
    // 2 to 5 parameters: an empty kind word, then ID:d, then up to three of NAME, ARTIST and
    // GENRE.
    if (n < 2 || n > 5 || kind < 0 || !ParseIsEmpty(p) || !ParseIntTag(p->Next, "ID", &id)) return 0;
    struct Field {
        const char* tag;
        int field;
        bool allowed;
    };
    // The field codes are 1, 2 and 4. ARTIST is allowed for TRACK and MEDIA, GENRE only for MEDIA,
    // and NAME for every kind.
    const Field fields[] = {{"NAME", 1, true}, {"ARTIST", 2, kind <= 1}, {"GENRE", 4, kind == 1}};
    PktAlterChange changes[4];
    int nChanges = 0;
    p = p->Next->Next;
    // The fields are walked in a fixed order, so each may appear at most once and only in that
    // order. A repeat stays in p and is refused, which keeps changes at three entries plus the
    // terminator.
    for (const Field& f : fields) {
        if (!ParseIsTag(p, f.tag)) continue;
        if (!f.allowed || ParseIsEmpty(p)) return 0;
        changes[nChanges++] = {f.field, p->Value};
        p = p->Next;
    }
    int replace = 0;
    if (kind == 2 && ParseIsEmptyTag(p, "REPLACE")) {
        replace = 1;
        p = p->Next;
    }
    if (p || nChanges == 0) return 0;
    // The {0, nullptr} entry ends the list. For example, MEDIA ID:7 NAME:a GENRE:b gives {1,a},
    // {4,b}, {0,null}.
    changes[nChanges] = {0, nullptr};
    return ParseDispTrampoline_DoAlter(record, kind, id, replace, changes);
}

int ParseCmd_LOOKUP(PacketData* record) {
    const PacketParam* p = record->Params;
    if (!ParseIsTag(p, "MEDIA")) return 0;
    p = p->Next;
    if (!p) return ParseDispTrampoline_DoLookup(record, 0, 0, 0, 3);
    // The second argument is 1 for ABORT, 2 for LIST ITEM and 0 for a lookup.
    if (ParseIsEmptyTag(p, "ABORT") && !p->Next) return ParseDispTrampoline_DoLookup(record, 0, 1, 0, 0);
    if (ParseIsEmptyTag(p, "LIST") && ParseIsEmptyTag(p->Next, "ITEM")) {
        return ParseDispTrampoline_DoLookup(record, 0, 2, 0, 0);
    }
    int id = 0;
    if (ParseIsTag(p, "ID")) {
        if (!ParseIntDecimal(p->Value, &id)) return 0;
        p = p->Next;
    }
    // items defaults to both bits (3). With ITEM tags it is built only from them, so ITEM:CoverArt
    // alone gives 2.
    int items = 3;
    if (ParseIsTag(p, "ITEM")) {
        items = 0;
        for (; ParseIsTag(p, "ITEM"); p = p->Next) {
            int item = ParseKeyword(p->Value, kLookupItems);
            if (item < 0) return 0;
            items |= 1 << item;
        }
    } else if (p && !ParseIsEmptyTag(p, "FULL")) {
        return 0;
    }
    return ParseDispTrampoline_DoLookup(record, 0, 0, id, items);
}

int ParseCmd_PRESET(PacketData* record) {
    const PacketParam* p = record->Params;
    if (PktParamCount(record) < 2 || !ParseIsTag(p, "ID")) return 0;
    int id = 0;
    // An ID value that is not a number is taken as id 0 rather than refused.
    if (!ParseIntDecimal(p->Value, &id)) id = 0;
    p = p->Next;
    int action = ParseTagIndex(p, kPresetItems);
    if (action == 1) return ParseDispTrampoline_DoPreset(record, 1, id, 0, 0, nullptr, 0, nullptr);
    if (action != 0 || !p->Next) return 0;
    p = p->Next;
    // LIBRARY (0) and NAME (4) must be empty, ARTIST (1) and GENRE (2) carry text, and ID (3)
    // carries a number that becomes 0 when not numeric.
    int kind = ParseTagIndex(p, kPresetKinds);
    int number = 0;
    const char* text = nullptr;
    if (kind == 1 || kind == 2) {
        if (ParseIsEmpty(p)) return 0;
        text = p->Value;
    } else if (kind == 3) {
        if (ParseIsEmpty(p)) return 0;
        if (!ParseIntDecimal(p->Value, &number)) number = 0;
    } else if (!ParseIsEmpty(p)) {
        return 0;
    }
    p = p->Next;
    int named = 0;
    const char* name = nullptr;
    if (p) {
        // A trailing NAME must be last. named is 1 even when its value is empty, and name then
        // stays null.
        if (!ParseIsTag(p, "NAME") || p->Next) return 0;
        named = 1;
        if (!ParseIsEmpty(p)) name = p->Value;
    }
    return ParseDispTrampoline_DoPreset(record, 0, id, kind, number, text, named, name);
}
