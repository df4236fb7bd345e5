// Parser of SELECT: the play source, the item to select (a track, an album, a list, a preset or an id)
// and how to move through it.
#include "EnumNames.h"
#include "ParseDispOutbound.h"
#include "ParseUtil.h"

namespace {

const char* const kSelectItems[] = {"INFO", "TRACK", "MEDIA", "ID", "PRESET", "SPLIST", "SOURCE", nullptr};
const char* const kSelectIdPrefixes[] = {"TRACK", "SPLIST", "MEDIA", "DPLIST", "PRESET", nullptr};
const char* const kSelectActions[] = {"RESET", "COMMIT", "TOGGLE", nullptr};

enum SelectItem { kInfo = 0, kTrack = 1, kMedia = 2, kId = 3, kPreset = 4, kSplist = 5 };
enum SelectPrefix { kPrefixSplist = 1, kPrefixMedia = 2, kPrefixDplist = 3, kPrefixPreset = 4 };

constexpr int kNoSource = 3;  // no SOURCE parameter given

struct SelectState {
    int source = kNoSource;
    const char* info = "";
    int form = 0;
    int flags = 0;
    int number = 0;
    int play = 0;
    int trackNumber = 0;
    int id = 0;
    int p7 = 1;
    bool trackAllowed = false;
};

// The modifiers after the item: ALPHA 0x20, WRAP 0x40 (where allowed), PLAY (form bit 0x200, and the
// play flag); strict refuses any other parameter.
bool ParseSelectModifiers(const PacketParam* p, SelectState* st, bool wrapAllowed, bool strict) {
    for (; p; p = p->Next) {
        if (ParseIsEmptyTag(p, "ALPHA")) {
            st->flags |= 0x20;
        } else if (wrapAllowed && ParseIsEmptyTag(p, "WRAP")) {
            st->flags |= 0x40;
        } else if (ParseIsEmptyTag(p, "PLAY")) {
            st->form |= 0x200;
            st->play = 1;
        } else if (strict) {
            return false;
        }
    }
    return true;
}

// SKIP with an empty value (1) or SKIP:s at p.
bool ParseSelectSkip(const PacketParam* p, int* number) {
    if (ParseIsEmptyTag(p, "SKIP")) {
        *number = 1;
        return true;
    }
    return ParseSignedTag(p, "SKIP", number);
}

// The last part: an optional TRACK and NUM:d, then PLAY (empty) anywhere; other parameters are ignored.
int ParseSelectTail(PacketData* record, const PacketParam* p, SelectState* st) {
    if (st->trackAllowed && ParseIsEmptyTag(p, "TRACK")) {
        if (!ParseIntTag(p->Next, "NUM", &st->trackNumber)) return 0;
        st->p7 = st->trackNumber;
        st->form |= 0x100;
        p = p->Next->Next;
    }
    for (; p; p = p->Next) {
        if (ParseIsEmptyTag(p, "PLAY")) {
            st->play = 1;
            st->form |= 0x200;
        }
    }
    return ParseDispTrampoline_DoSelect(record, st->source, st->info, 2, 2, 1, 2, st->p7, st->play, st->form,
                                        st->trackNumber, st->id);
}

// TRACK or MEDIA with NUM:d or SKIP: a move within the current list.
int ParseSelectMove(PacketData* record, const PacketParam* p, int count, SelectState* st) {
    if (st->source != kNoSource || !ParseIsEmpty(p) || !p->Next) return 0;
    bool isTrack = st->form == kTrack;
    p = p->Next;
    if (ParseIsEmptyTag(p, "INFO")) {
        st->flags |= 0x10;
        --count;
        p = p->Next;
    }
    if (count < 2) return 0;
    unsigned num;
    bool ok;
    if (ParseDecimalTag(p, "NUM", &num)) {
        ok = num >= (isTrack ? 1u : 0u) && ParseFitsInt(num, &st->number);
        st->flags |= 1;
        ok = ok && ParseSelectModifiers(p->Next, st, false, true);
    } else {
        ok = ParseSelectSkip(p, &st->number) && ParseSelectModifiers(p->Next, st, true, true);
    }
    if (!ok) return 0;
    return ParseDispTrampoline_DoSelect(record, kNoSource, st->info, 0, 0, 0, 0, 0, 0, st->form, st->flags,
                                        st->number);
}

// What follows the SOURCE parameter (or the start of the packet when there is none).
int ParseSelectItem(PacketData* record, const PacketParam* p, int count, SelectState* st) {
    if (!p) return 0;
    int item = ParseTagIndex(p, kSelectItems);
    st->form = item;
    if (item != kInfo && item != kId) {
        int prefix = ParseTagIndex(p, kSelectIdPrefixes);
        if (prefix >= 0 && count >= 2 && ParseIsTag(p->Next, "ID")) {
            if (prefix == kPrefixDplist) return 0;
            p = p->Next;
            st->form = ((prefix + 1) << 16) | kId;
            st->trackAllowed = prefix == kPrefixSplist || prefix == kPrefixMedia || prefix == kPrefixPreset;
        }
    }
    int action;
    switch (st->form < 0 ? -1 : st->form & 0xff) {
        case kInfo:
            action = ParseTagIndex(p->Next, kSelectActions);
            if (st->source != kNoSource || count != 2 || !ParseIsEmpty(p) || action < 0 ||
                !ParseIsEmpty(p->Next)) {
                return 0;
            }
            return ParseDispTrampoline_DoSelect(record, 0, "", 0, 0, 0, 0, 0, 0, 0, action, 0);
        case kTrack:
        case kMedia:
            return ParseSelectMove(record, p, count, st);
        case kId:
            if (!ParseIntDecimal(p->Value, &st->id)) return 0;
            return ParseSelectTail(record, p->Next, st);
        case kPreset:
        case kSplist:
            if (!ParseIsEmpty(p) || !ParseSelectSkip(p->Next, &st->number)) return 0;
            ParseSelectModifiers(p->Next->Next, st, true, false);
            return ParseDispTrampoline_DoSelect(record, st->source, st->info, 0, 0, 0, 0, 0, st->play,
                                                st->form, st->flags, st->number);
        default:
            return 0;
    }
}

}  // namespace

int ParseCmd_SELECT(PacketData* record) {
    SelectState st;
    const PacketParam* p = record->Params;
    int count = PktParamCount(record);
    if (!ParseIsTag(p, "SOURCE")) return ParseSelectItem(record, p, count, &st);
    int source = NameToEnum(RcEnumNames::media_src_type, p->Value);
    if (source < 0) return 0;
    if (source == 0) {  // NONE
        if (p->Next && !ParseIsEmptyTag(p->Next, "INFO")) return 0;
        return ParseDispTrampoline_DoSelect(record, 0, "", 2, 2, 1, 2, 1, 0, 0, 0, 0);
    }
    if (!ParseIsTag(p->Next, "INFO")) return 0;
    st.source = source;
    if (!ParseIsEmpty(p->Next)) st.info = p->Next->Value;
    p = p->Next->Next;
    count -= 2;
    if (source == 2) {  // CD: straight to the track and play part
        st.trackAllowed = true;
        return ParseSelectTail(record, p, &st);
    }
    return ParseSelectItem(record, p, count, &st);
}
