// Parser of UPDATE notifications: the kind is the first parameter's tag; each kind has its grammar and
// hands its update code and six values to PktCmdHandler::DoUpdate.
#include <cstdint>

#include "EnumNames.h"
#include "ParseDispOutbound.h"
#include "ParseUtil.h"
#include "UpdateCodes.h"

namespace {

// ParseCmd_UPDATE compares the index found in this list with the UPDKIND_ constants, so the order
// of these words and those constants must agree.
const char* const kUpdateKinds[] = {"MODE",   "UNSET",  "ERROR",  "RECORD",   "ONLINE",     "TRACKDB",
                                    "CD",     "PLAY",   "LOOKUP", "UNDERRUN", "PLAYLISTDB", "CACHE",
                                    "CONFIG", "SOURCE", "POWER",  nullptr};
// The matched index is the mode handed to the handler; index 2 (STOP) is the only mode after which
// a trailing DONE is accepted.
const char* const kPlayModes[] = {"PLAY", "PAUSE", "STOP", "DONE", nullptr};
const char* const kOnlineStates[] = {"UNKNOWN", "YES", "NO", "CONNECTING", "DISCONNECTING", nullptr};
// ParseUpdateCd switches on the index found in this list, so case 0 is TRAY and case 4 is TYPE.
const char* const kCdItems[] = {"TRAY", "MEDIA", "RECORD", "NONE", "TYPE", nullptr};
const char* const kTrayStates[] = {"OPEN", "CLOSE", nullptr};
const char* const kCdTypes[] = {"NONE", "AUDIO", nullptr};
// FIXED takes its value from this list; YES gives index 0, which adds 2 to the packed third value
// of the levels update.
const char* const kYesNo[] = {"YES", "NO", nullptr};
const char* const kLookupStates[] = {"DONE", "QUEUE", "ACTIVE", nullptr};
// The index of the matched list name is the value handed on with UPD_CACHE.
const char* const kCacheLists[] = {"MEDIA", "ARTIST", "GENRE", "PLAYLIST", "PRESET", nullptr};
const char* const kPowerModes[] = {"RUN", "STANDBY", "RESTART", "SHUTDOWN", "DROWSY", "SLEEP", nullptr};
// ParseUpdateUnderrun walks these nine tags in order; TOTAL and TRACK repeat because the values
// come in three groups, each led by UNDERRUN, DROP or TIME.
const char* const kUnderrunTags[] = {"UNDERRUN", "TOTAL", "TRACK", "DROP",  "TOTAL",
                                     "TRACK",    "TIME",  "TOTAL", "TRACK", nullptr};

using namespace RcEnumNames;

// Widens a parsed count so that it fits one of the intptr_t slots of DoUpdate.
intptr_t Num(unsigned v) {
    return static_cast<intptr_t>(v);
}
// Hands a text to the handler as a number; the address points at a parameter value of the record
// being parsed.
intptr_t Text(const char* text) {
    return reinterpret_cast<intptr_t>(text);
}

// Slots a kind does not use stay 0; the return value of DoUpdate becomes the parser's result, 1
// when handled and 0 otherwise.
int Update(PacketData* record, int code, intptr_t u1 = 0, intptr_t u2 = 0, intptr_t u3 = 0, intptr_t u4 = 0,
           intptr_t u5 = 0, intptr_t u6 = 0) {
    return ParseDispTrampoline_DoUpdate(record, code, u1, u2, u3, u4, u5, u6);
}

// One group of digits of a position, ended by end (':' or NUL); an empty group is 0.
bool ParsePositionGroup(const char** text, char end, unsigned* out) {
    // Reads through a copy, so *text moves past the group only when the group and its ending
    // character are both accepted.
    const char* c = *text;
    // For the last group end is NUL, so any character left after the seconds refuses the whole
    // position.
    if (!PktReadDecimal(&c, out) || *c != end) return false;
    *text = end ? c + 1 : c;
    return true;
}

// h:m:s with minutes and seconds at most 59, in seconds; refused when the total exceeds 32 bits.
bool ParsePosition(const char* text, unsigned* seconds) {
    // Example: "1:02:03" gives h=1, m=2, s=3 and 3 + 60*(2 + 60*1) = 3723 seconds.
    unsigned h, m, s;
    if (!ParsePositionGroup(&text, ':', &h) || !ParsePositionGroup(&text, ':', &m) ||
        !ParsePositionGroup(&text, '\0', &s) || m > 59 || s > 59) {
        return false;
    }
    // Hours are widened before multiplying so that a large hour count cannot wrap; 1193046:59:59
    // totals 4294969199 and is refused by the next line.
    uint64_t total = s + 60 * (m + 60 * static_cast<uint64_t>(h));
    if (total > UINT32_MAX) return false;
    *seconds = static_cast<unsigned>(total);
    return true;
}

// Expects MODE:<mode> ID:d POS:h:m:s, then optionally MSECS:d, and after that optionally NUM:d
// ORIG:d; only mode, ID and position reach the handler, and the other values are checked and then
// dropped.
int ParseUpdateMode(PacketData* record, const PacketParam* p) {
    int mode = ParseKeyword(p->Value, kPlayModes);
    unsigned id, pos, msecs, num, orig;
    // Moves past the MODE parameter, so p now has to be ID and p->Next has to be POS.
    p = p->Next;
    if (mode < 0 || !ParseDecimalTag(p, "ID", &id) || !ParseIsTag(p->Next, "POS") ||
        !ParsePosition(p->Next->Value, &pos)) {
        return 0;
    }
    // Skips ID and POS; p is null when the packet ends here, and that is accepted.
    p = p->Next->Next;
    if (ParseIsTag(p, "MSECS")) {
        // Milliseconds above 999 would overflow into the next second, so they are refused.
        if (!ParseDecimal(p->Value, &msecs) || msecs > 999) return 0;
        p = p->Next;
        if (ParseIsTag(p, "NUM")) {
            if (!ParseDecimal(p->Value, &num) || !ParseDecimalTag(p->Next, "ORIG", &orig)) return 0;
            p = p->Next->Next;
            if (p && mode == 2 && ParseIsEmptyTag(p, "DONE")) p = p->Next;
        }
    }
    // Any parameter that was not consumed by the grammar above refuses the packet.
    if (p) return 0;
    return Update(record, UPD_MODE, mode, Num(id), Num(pos));
}

// Expects RECORD with an empty value, then CD:d and TRACK:d, then either OK or ERROR followed by
// MESSAGE; the handler gets -1 for OK, or the hex number read from the start of MESSAGE.
int ParseUpdateRecord(PacketData* record, const PacketParam* p) {
    unsigned drive, track;
    if (!ParseIsEmpty(p) || !ParseDecimalTag(p->Next, "CD", &drive) ||
        !ParseDecimalTag(p->Next->Next, "TRACK", &track)) {
        return 0;
    }
    p = p->Next->Next->Next;
    int result = -1;
    if (ParseIsTag(p, "ERROR")) {
        if (!ParseIsTag(p->Next, "MESSAGE") || !ParseHexPrefix(p->Next->Value, &result)) return 0;
    } else if (!ParseIsEmptyTag(p, "OK")) {
        return 0;
    }
    return Update(record, UPD_RECORD, result, Num(drive), Num(track));
}

// Expects ONLINE:<state>, optionally USER COUNT:d, optionally TRY NUM:d TOTAL:d STATUS:t with an
// optional INFO, then an optional ID:d; only state, user count and try number are handed on, and
// both counts stay 0 when their group is absent.
int ParseUpdateOnline(PacketData* record, const PacketParam* p) {
    int state = ParseKeyword(p->Value, kOnlineStates);
    unsigned users = 0, tryNum = 0, total, id;
    if (state < 0) return 0;
    p = p->Next;
    if (ParseIsTag(p, "USER")) {
        if (!ParseIsEmpty(p) || !ParseDecimalTag(p->Next, "COUNT", &users)) return 0;
        p = p->Next->Next;
    }
    if (ParseIsTag(p, "TRY")) {
        const PacketParam* num = p->Next;
        // The chain is built with null checks so that a short packet reaches the tag tests as
        // nullptr instead of dereferencing a missing parameter.
        const PacketParam* tot = num ? num->Next : nullptr;
        const PacketParam* status = tot ? tot->Next : nullptr;
        // A try number of 0 is refused, so a 0 handed to the handler always means that no TRY
        // group was present.
        if (!ParseIsEmpty(p) || !ParseDecimalTag(num, "NUM", &tryNum) || tryNum < 1 ||
            !ParseDecimalTag(tot, "TOTAL", &total) || !ParseIsTextTag(status, "STATUS")) {
            return 0;
        }
        p = status->Next;
        if (ParseIsTag(p, "INFO")) {
            int dummy;
            // INFO has to be at least four characters long, start with a hex byte and have a hex
            // digit as its third character; the parsed byte itself is discarded.
            if (ParseValueLength(p) < 4 || !ParseHexPrefix(p->Value, &dummy) ||
                PktHexValue(static_cast<unsigned char>(p->Value[2])) < 0) {
                return 0;
            }
            p = p->Next;
        }
    }
    // An ID is only validated; its value is not handed on.
    if (ParseIsTag(p, "ID") && !ParseDecimal(p->Value, &id)) return 0;
    return Update(record, UPD_ONLINE, state, Num(users), Num(tryNum));
}

// Expects TRACKDB with an empty value and INFO:<update type>, then optional MEDIA ID:d and TRACK
// ID:d groups in that order, then any number of ITEM:<name>.
int ParseUpdateTrackdb(PacketData* record, const PacketParam* p) {
    if (!ParseIsEmpty(p) || !ParseIsTag(p->Next, "INFO")) return 0;
    int type = NameToEnum(TrackDBUpdateType, p->Next->Value);
    if (type < 0) return 0;
    unsigned ids[2] = {0, 0};  // media, track
    const char* const groups[] = {"MEDIA", "TRACK"};
    p = p->Next->Next;
    // Each group is optional but may appear only in this order: MEDIA ID:7 TRACK ID:3 gives ids
    // {7,3}, while TRACK ID:3 MEDIA ID:7 skips g=0, consumes TRACK and leaves MEDIA for the check
    // below.
    for (int g = 0; g < 2; ++g) {
        if (!ParseIsTag(p, groups[g])) continue;
        if (!ParseIsEmpty(p) || !ParseDecimalTag(p->Next, "ID", &ids[g])) return 0;
        p = p->Next->Next;
    }
    if (ParseIsTag(p, "MEDIA") || ParseIsTag(p, "TRACK")) return 0;  // out of order or twice
    intptr_t items[3] = {0, 0, 0};
    // Every ITEM name is checked, but only the first three are handed on as texts; later ones are
    // validated and then dropped.
    for (int n = 0; ParseIsTag(p, "ITEM"); p = p->Next, ++n) {
        if (NameToEnum(TrackDBItems, p->Value) < 0) return 0;
        if (n < 3) items[n] = Text(p->Value);
    }
    return Update(record, UPD_TRACKDB, type, Num(ids[0]), Num(ids[1]), items[0], items[1], items[2]);
}

// The recording report after CD:d RECORD: twelve fixed parameters, then optionally MEDIA and NUM:d.
bool ParseRecordReport(const PacketParam* p) {
    // Only index 0 (LEFT) may be negative; indexes 1 and 8 (TRACK, MEDIA) open groups and may be
    // empty, and every other value must be an unsigned decimal.
    static const char* const tags[] = {"LEFT", "TRACK", "INDEX", "ID", "TIME", "LEFT",
                                       "NUM",  "TOTAL", "MEDIA", "ID", "TIME", "LEFT"};
    unsigned v;
    int s;
    for (int i = 0; i < 12; ++i, p = p->Next) {
        bool group = i == 1 || i == 8;
        if (!ParseIsTag(p, tags[i])) return false;
        if (i == 0 ? !ParseSignedDecimal(p->Value, &s)
                   : !(group && ParseIsEmpty(p)) && !ParseDecimal(p->Value, &v)) {
            return false;
        }
    }
    // After the twelve fixed parameters, the report either ends or carries exactly MEDIA with an
    // empty value followed by NUM:d.
    if (!p) return true;
    return ParseIsEmptyTag(p, "MEDIA") && ParseDecimalTag(p->Next, "NUM", &v) && !p->Next->Next;
}

// Expects TYPE:<NONE|AUDIO>, optionally MEDIA ID:d, then CAN:t entries, USER:t entries and an
// optional INFO:t; only the first CAN and the first USER are handed on, and an empty value in any
// of them refuses the packet.
int ParseUpdateCdType(PacketData* record, const PacketParam* p, intptr_t drive) {
    int type = ParseKeyword(p->Value, kCdTypes);
    unsigned mediaId = 0;
    if (type < 0) return 0;
    p = p->Next;
    if (ParseIsTag(p, "MEDIA")) {
        if (!ParseIsEmpty(p) || !ParseDecimalTag(p->Next, "ID", &mediaId)) return 0;
        p = p->Next->Next;
    }
    intptr_t firstCan = 0, firstUser = 0, info = 0;
    for (; ParseIsTag(p, "CAN"); p = p->Next) {
        if (ParseIsEmpty(p)) return 0;
        // Text never returns 0 for a value that is present, so a zero firstCan means that no CAN
        // parameter has been seen yet.
        if (!firstCan) firstCan = Text(p->Value);
    }
    for (; ParseIsTag(p, "USER"); p = p->Next) {
        if (ParseIsEmpty(p)) return 0;
        if (!firstUser) firstUser = Text(p->Value);
    }
    if (ParseIsTag(p, "INFO")) {
        if (ParseIsEmpty(p)) return 0;
        info = Text(p->Value);
    }
    return Update(record, UPD_CD_TYPE, type, drive, Num(mediaId), firstCan, firstUser, info);
}

// Expects CD:d followed by an item; third is the parameter after that item, and for TRAY, MEDIA
// and NONE it has to be absent.
int ParseUpdateCd(PacketData* record, const PacketParam* p) {
    unsigned drive;
    if (!ParseDecimal(p->Value, &drive)) return 0;
    p = p->Next;
    const PacketParam* third = p ? p->Next : nullptr;
    intptr_t d = Num(drive);
    int tray;
    switch (ParseTagIndex(p, kCdItems)) {
        case 0:  // TRAY
            tray = ParseKeyword(p->Value, kTrayStates);
            return tray >= 0 && !third ? Update(record, UPD_CD_TRAY, tray, d) : 0;
        case 1:  // MEDIA
            return ParseIsEmpty(p) && !third ? Update(record, UPD_CD_MEDIA, 0, d) : 0;
        case 2:  // RECORD
            if (!ParseIsEmpty(p)) return 0;
            // A report of RECORD NONE is handed on as 0, and a full recording report as 1.
            if (ParseIsEmptyTag(third, "NONE") && !third->Next) return Update(record, UPD_CD_RECORD, 0, d);
            return ParseRecordReport(third) ? Update(record, UPD_CD_RECORD, 1, d) : 0;
        case 3:  // NONE
            return ParseIsEmpty(p) && !third ? Update(record, UPD_CD_NONE, 0, d) : 0;
        case 4:
            return ParseUpdateCdType(record, p, d);
        default:
            return 0;
    }
}

// Expects PLAY with an empty value, followed either by FLAG with RANDOM and REPEAT on/off words,
// or by LEVEL:d BALANCE:signed MUTE on/off and FIXED yes/no.
int ParseUpdatePlay(PacketData* record, const PacketParam* p) {
    if (!ParseIsEmpty(p)) return 0;
    p = p->Next;
    if (ParseIsEmptyTag(p, "FLAG")) {
        int random = ParseWordTag(p->Next, "RANDOM", kParseOnOff);
        // Short-circuiting on a failed RANDOM keeps p->Next->Next from being read when p->Next may
        // be null; MUTE and FIXED below use the same pattern.
        int repeat = random < 0 ? -1 : ParseWordTag(p->Next->Next, "REPEAT", kParseOnOff);
        return repeat < 0 ? 0 : Update(record, UPD_PLAY_FLAG, 0, random, repeat);
    }
    unsigned level;
    int balance;
    if (!ParseDecimalTag(p, "LEVEL", &level) || !ParseSignedTag(p->Next, "BALANCE", &balance)) return 0;
    p = p->Next->Next;
    int mute = ParseWordTag(p, "MUTE", kParseOnOff);
    int fixed = mute < 0 ? -1 : ParseWordTag(p->Next, "FIXED", kYesNo);
    if (fixed < 0) return 0;
    // Packs the mute index and the fixed flag into one value: a mute index of 1 with FIXED:YES
    // gives 1 + 2 = 3, and a mute index of 0 with FIXED:NO gives 0.
    return Update(record, UPD_PLAY_LEVELS, balance, Num(level), mute + (fixed == 0 ? 2 : 0));
}

// ID:NONE (0) or ID:d.
bool ParseIdOrNone(const PacketParam* p, unsigned* id) {
    *id = 0;
    // The id is zeroed before the test, so NONE, which never reaches ParseDecimal, still leaves 0.
    return ParseIsTag(p, "ID") && (PktTagEquals(p->Value, "NONE") || ParseDecimal(p->Value, id));
}

// Expects SERVICE with an empty value, EVENT:<name>, STATUS:<state>, an ID, ONLINE with an empty
// value and a second ID, then groups of ITEM, DONE, FAILED and LEFT; the handler gets the state,
// both ids and the event text.
int ParseUpdateLookupService(PacketData* record, const PacketParam* p) {
    if (!p) return 0;
    const PacketParam* event = p->Next;
    const PacketParam* status = event ? event->Next : nullptr;
    if (!ParseIsEmptyTag(p, "SERVICE") || !ParseIsTag(event, "EVENT") || !ParseIsTag(status, "STATUS") ||
        NameToEnum(LookupEventNames, event->Value) < 0) {
        return 0;
    }
    int state = NameToEnum(LookupServiceStates, status->Value);
    unsigned id, onlineId, v;
    p = status->Next;
    if (state < 0 || !ParseIdOrNone(p, &id) || !ParseIsEmptyTag(p->Next, "ONLINE") ||
        !ParseIdOrNone(p->Next->Next, &onlineId)) {
        return 0;
    }
    p = p->Next->Next->Next;
    // A packet that ends right after the second ID is refused.
    if (!p) return 0;
    // Each pass consumes a group of four parameters (ITEM, DONE, FAILED, LEFT); their counts are
    // checked and then discarded.
    for (; ParseIsTag(p, "ITEM"); p = p->Next->Next->Next->Next) {
        const PacketParam* done = p->Next;
        const PacketParam* failed = done ? done->Next : nullptr;
        const PacketParam* left = failed ? failed->Next : nullptr;
        if (NameToEnum(LookupItemKinds, p->Value) < 0 || !ParseDecimalTag(done, "DONE", &v) ||
            !ParseDecimalTag(failed, "FAILED", &v) || !ParseDecimalTag(left, "LEFT", &v)) {
            return 0;
        }
    }
    return Update(record, UPD_LOOKUP_SERVICE, state, Num(id), Num(onlineId), Text(event->Value));
}

int ParseUpdateLookup(PacketData* record, const PacketParam* p) {
    // An empty first value selects the service form, which starts at the parameter after LOOKUP;
    // otherwise the first value names the queue state.
    if (ParseIsEmpty(p)) return ParseUpdateLookupService(record, p->Next);
    int state = ParseKeyword(p->Value, kLookupStates);
    return state < 0 ? 0 : Update(record, UPD_LOOKUP, state);
}

// Every value is checked, but no value is handed on; the handler only learns that an underrun was
// reported.
int ParseUpdateUnderrun(PacketData* record, const PacketParam* p) {
    int v;
    for (int i = 0; kUnderrunTags[i]; ++i, p = p->Next) {
        bool mayBeEmpty = i == 0 || i == 3 || i == 6;
        if (!ParseIsTag(p, kUnderrunTags[i])) return 0;
        if (!(mayBeEmpty && ParseIsEmpty(p)) && !ParseSignedDecimal(p->Value, &v)) return 0;
    }
    return Update(record, UPD_UNDERRUN);
}

int ParseUpdateSource(PacketData* record, const PacketParam* p) {
    // The first value must name a media source, and a second parameter of any tag must follow; its
    // value goes to the handler as text.
    int source = NameToEnum(media_src_type, p->Value);
    const PacketParam* info = p->Next;
    if (source < 0 || !info) return 0;
    p = info->Next;
    unsigned id = 0;
    const PacketParam* list = nullptr;
    // When an optional MEDIA or SPLIST group with an ID follows, the address of that parameter is
    // handed on as the fifth value; otherwise 0 is handed on.
    if (ParseIsEmptyTag(p, "MEDIA") || ParseIsEmptyTag(p, "SPLIST")) {
        if (!ParseDecimalTag(p->Next, "ID", &id)) return 0;
        list = p;
    }
    return Update(record, UPD_SOURCE, source, Num(id), 0, Text(info->Value),
                  reinterpret_cast<intptr_t>(list));
}

}  // namespace

int ParseCmd_UPDATE(PacketData* record) {
    const PacketParam* p = record->Params;
    // second may be null for a packet with one parameter; each case that reads it checks it first,
    // or reaches it only after a test that needs it.
    const PacketParam* second = p ? p->Next : nullptr;
    int n = PktParamCount(record);
    int number, index;
    switch (ParseTagIndex(p, kUpdateKinds)) {
        case UPDKIND_MODE:
            return ParseUpdateMode(record, p);
        case UPDKIND_UNSET:
            return n == 1 && ParseIsEmpty(p) ? Update(record, UPD_UNSET) : 0;
        case UPDKIND_ERROR:
            // ERROR takes exactly one parameter, and its hex number goes to the handler as the
            // third value.
            return n == 1 && ParseHexPrefix(p->Value, &number) ? Update(record, UPD_ERROR, 0, 0, number) : 0;
        case UPDKIND_RECORD:
            return ParseUpdateRecord(record, p);
        case UPDKIND_ONLINE:
            return ParseUpdateOnline(record, p);
        case UPDKIND_TRACKDB:
            return ParseUpdateTrackdb(record, p);
        case UPDKIND_CD:
            return ParseUpdateCd(record, p);
        case UPDKIND_PLAY:
            return ParseUpdatePlay(record, p);
        case UPDKIND_LOOKUP:
            return ParseUpdateLookup(record, p);
        case UPDKIND_UNDERRUN:
            return ParseUpdateUnderrun(record, p);
        case UPDKIND_PLAYLISTDB:
            return n == 1 && ParseIsEmpty(p) ? Update(record, UPD_PLAYLISTDB) : 0;
        case UPDKIND_CACHE:
            index = ParseTagIndex(second, kCacheLists);
            // index < 0 is tested before second->Next, so second is known to be non-null when its
            // successor is read; the packet must also hold exactly three parameters.
            if (!ParseIsEmpty(p) || index < 0 || !ParseIsTag(second->Next, "CLOSE") || n != 3) return 0;
            return Update(record, UPD_CACHE, index);
        case UPDKIND_CONFIG:
            // Requires exactly CONFIG:t ITEM:t HAS:t, and hands the three texts on as the last
            // three values.
            return ParseSetItemHas(p) ? Update(record, UPD_CONFIG, 0, 0, 0, Text(p->Value),
                                               Text(second->Value), Text(second->Next->Value))
                                      : 0;
        case UPDKIND_SOURCE:
            return ParseUpdateSource(record, p);
        case UPDKIND_POWER:
            // POWER must have an empty value and be followed by MODE:<power mode>; the index of
            // that mode is handed on.
            index = ParseWordTag(second, "MODE", kPowerModes);
            return ParseIsEmpty(p) && index >= 0 ? Update(record, UPD_POWER, index) : 0;
        default:
            return 0;
    }
}
