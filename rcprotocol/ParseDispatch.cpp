// The command-word table, the small readers and the parsers of the short request words.
#include <cstdint>

#include "ParseDispOutbound.h"
#include "ParseUtil.h"

namespace {

// Ties a command word to the parser that handles packets carrying that word.
struct ParseDispRow {
    const char* word;
    int (*parser)(PacketData*);
};

// ParseDispatch scans this table from the top and stops at the first matching word; the null row
// ends the scan.
const ParseDispRow ParseDispTable[] = {
    {"VERSION", ParseCmd_VERSION},
    {"PING", ParseCmd_PING},
    {"RS232", ParseCmd_RS232},
    {"WHO", ParseCmd_WHO},
    {"BROADCAST", ParseCmd_BROADCAST},
    {"ALERT", ParseCmd_ALERT},
    {"PLAY", ParseCmd_PLAY},
    {"STOP", ParseCmd_STOP},
    {"PAUSE", ParseCmd_PAUSE},
    {"SELECT", ParseCmd_SELECT},
    {"STATUS", ParseCmd_STATUS},
    {"ONLINE", ParseCmd_ONLINE},
    {"RECORD", ParseCmd_RECORD},
    {"TEMPINR", ParseCmd_TEMPINR},
    {"SEARCH", ParseCmd_SEARCH},
    {"DELETE", ParseCmd_DELETE},
    {"ALTER", ParseCmd_ALTER},
    {"CONFIG", ParseCmd_CONFIG},
    {"LOOKUP", ParseCmd_LOOKUP},
    {"UPDATE", ParseCmd_UPDATE},
    {"ACK", ParseCmd_ACK},
    {"COMMS", ParseCmd_COMMS},
    {"RESET", ParseCmd_RESET},
    {"PRESET", ParseCmd_PRESET},
    {nullptr, nullptr},
};

// The set form of RS232 reads the first four of these in order as integers; the SUPPORT form
// accepts the index of any of the five.
const char* const kRs232Settings[] = {"BAUD", "BITS", "START", "STOP", "PARITY", nullptr};
const char* const kParities[] = {"EVEN", "ODD", "NONE", nullptr};
const char* const kWhoItems[] = {"DESTINATION", "LISTENING", nullptr};
// Kinds 0 and 1 (OK, RXD) carry no number; ERROR and WARNING require a hex number in the next
// parameter.
const char* const kAckKinds[] = {"OK", "RXD", "ERROR", "WARNING", nullptr};
const char* const kCommsItems[] = {"SET", "READ", "RESET", nullptr};
const char* const kConfigItems[] = {"CATEGORIES", "LIST", "READ", "SET", nullptr};
// Only index 1 (MEDIA) may be followed by TRACK, which asks for the media's tracks to be deleted
// too.
const char* const kDeleteKinds[] = {"TRACK", "MEDIA", "PLAYLIST", nullptr};

// [FROM:d non-zero [FOR:d non-zero]] as the last parameters, starting at p.
bool ParseFromFor(const PacketParam* p, int* from, int* count) {
    *from = 0;
    *count = 0;
    // When neither tag is present, from and count both stay 0; since an explicit 0 is refused, 0
    // always means the tag was absent.
    if (!p) return true;
    if (!ParseIntTag(p, "FROM", from) || *from == 0) return false;
    p = p->Next;
    if (!p) return true;
    // FOR is accepted only after FROM, and nothing may follow it.
    if (!ParseIntTag(p, "FOR", count) || *count == 0) return false;
    return p->Next == nullptr;
}

}  // namespace

// Returns the result of the matched parser, or 0 when no word in the table matches the command.
int ParseDispatch(PacketData* record) {
    for (const ParseDispRow* row = ParseDispTable; row->word; ++row) {
        if (PktTagEquals(record->Cmd, row->word)) return row->parser(record);
    }
    return 0;
}

int ParseDecimal(const char* text, unsigned* out) {
    // Unlike a position group, an empty string is refused here rather than read as 0.
    if (!text || !*text) return 0;
    const char* end = text;
    unsigned value;
    // A number above 32 bits is refused rather than wrapped into another valid number.
    if (!PktReadDecimal(&end, &value) || *end != '\0') return 0;
    *out = value;
    return 1;
}

// A leading '-' is stripped before the magnitude is read, so "-" alone and "--5" both fail inside
// ParseDecimal.
int ParseSignedDecimal(const char* text, int* out) {
    if (!text) return 0;
    bool negative = *text == '-';
    unsigned magnitude;
    // Magnitudes of 2^31 and above are refused, so "-2147483648" fails, while "-12" yields -12.
    if (!ParseDecimal(negative ? text + 1 : text, &magnitude) || magnitude >= 0x80000000u) return 0;
    *out = negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
    return 1;
}

// Returns the index of the first entry that matches, or -1; a null list also gives -1.
int ParseKeyword(const char* text, const char* const* list) {
    for (int i = 0; list && list[i]; ++i) {
        if (PktTagEquals(text, list[i])) return i;
    }
    return -1;
}

// An absent parameter leaves the mask unchanged and succeeds; otherwise the bit is shifted by the
// keyword's index, so with bit 4 index 0 sets 4 and index 1 sets 8.
int ParseOnOffBit(const PacketParam* param, unsigned* mask, unsigned bit) {
    if (!param) return 1;
    int on = ParseKeyword(param->Value, kParseOnOff);
    if (on < 0) return 0;
    *mask |= bit << on;
    return 1;
}

// Counts the characters of the value; a null parameter counts as 0.
int ParseValueLength(const PacketParam* param) {
    int n = 0;
    if (param) {
        while (param->Value[n]) ++n;
    }
    return n;
}

// p must be non-null; the call accepts exactly three parameters: a non-empty first value, then
// ITEM and HAS with text.
bool ParseSetItemHas(const PacketParam* p) {
    const PacketParam* item = p->Next;
    return !ParseIsEmpty(p) && ParseIsTextTag(item, "ITEM") && ParseIsTextTag(item->Next, "HAS") &&
           !item->Next->Next;
}

bool ParseHexPrefix(const char* text, int* out) {
    unsigned value;
    if (!PktReadHexByte(text, &value)) return false;
    *out = static_cast<int>(value);
    return true;
}

// Accepts only a single SUPPORT parameter with an empty value.
int ParseCmd_VERSION(PacketData* record) {
    if (PktParamCount(record) != 1 || !ParseIsEmptyTag(record->Params, "SUPPORT")) return 0;
    return ParseDispTrampoline_DoVersion(record, 0, 0, 0);
}

// Handed on as 0 with no parameters, and as 1 when the only parameter is an empty RESET.
int ParseCmd_PING(PacketData* record) {
    int n = PktParamCount(record);
    if (n == 0) return ParseDispTrampoline_DoPing(record, 0);
    if (n == 1 && ParseIsEmptyTag(record->Params, "RESET")) return ParseDispTrampoline_DoPing(record, 1);
    return 0;
}

// Handles SUPPORT followed by one empty setting name (mode 0), or BAUD BITS START STOP PARITY in
// that order with nothing after (mode 1).
int ParseCmd_RS232(PacketData* record) {
    const PacketParam* p = record->Params;
    if (!p) return 0;
    if (ParseIsEmptyTag(p, "SUPPORT")) {
        int item = ParseTagIndex(p->Next, kRs232Settings);
        if (item < 0 || !ParseIsEmpty(p->Next)) return 0;
        return ParseDispTrampoline_DoRS232(record, 0, 0, 0, 0, 0, item);
    }
    int v[4];
    for (int i = 0; i < 4; ++i, p = p->Next) {
        if (!ParseIntTag(p, kRs232Settings[i], &v[i])) return 0;
    }
    int parity = ParseWordTag(p, "PARITY", kParities);
    // parity >= 0 means p matched PARITY, so p is non-null when p->Next is read.
    if (parity < 0 || p->Next) return 0;
    return ParseDispTrampoline_DoRS232(record, 1, v[0], v[1], v[2], v[3], parity);
}

int ParseCmd_WHO(PacketData* record) {
    const PacketParam* p = record->Params;
    int which = ParseTagIndex(p, kWhoItems);
    if (which < 0 || !ParseIsEmpty(p) || p->Next) return 0;
    return ParseDispTrampoline_DoWho(record, which);
}

// Only the first parameter is checked, so further parameters are allowed; ALERT below requires
// exactly one.
int ParseCmd_BROADCAST(PacketData* record) {
    if (!ParseIsTag(record->Params, "MESSAGE")) return 0;
    return ParseDispTrampoline_DoBroadcast(record);
}

int ParseCmd_ALERT(PacketData* record) {
    if (PktParamCount(record) != 1 || !ParseIsTag(record->Params, "MESSAGE")) return 0;
    return ParseDispTrampoline_DoAlert(record);
}

int ParseCmd_PAUSE(PacketData* record) {
    if (PktParamCount(record) != 0) return 0;
    return ParseDispTrampoline_DoPause(record);
}

// Both of the first two parameters must have empty values; WANT hands on its on/off index times
// 256, UPDATE TRACKDB hands on 513, and with a trailing ABORT it hands on 66049.
int ParseCmd_ONLINE(PacketData* record) {
    const PacketParam* first = record->Params;
    if (!ParseIsEmpty(first) || !ParseIsEmpty(first->Next)) return 0;
    const PacketParam* second = first->Next;
    const PacketParam* third = second->Next;
    if (ParseIsTag(first, "WANT")) {
        int on = ParseTagIndex(second, kParseOnOff);
        if (on < 0 || third) return 0;
        return ParseDispTrampoline_DoOnline(record, on * 256);
    }
    if (ParseIsTag(first, "UPDATE") && ParseIsTag(second, "TRACKDB")) {
        if (!third) return ParseDispTrampoline_DoOnline(record, 513);
        if (ParseIsEmptyTag(third, "ABORT") && !third->Next)
            return ParseDispTrampoline_DoOnline(record, 66049);
    }
    return 0;
}

// OFF alone is handed on with no text; ON must be followed by exactly one non-empty parameter,
// whose value is handed on.
int ParseCmd_TEMPINR(PacketData* record) {
    const PacketParam* p = record->Params;
    int n = PktParamCount(record);
    if (n < 1 || n > 2 || !ParseIsEmpty(p)) return 0;
    if (n == 1 && ParseIsTag(p, "OFF")) return ParseDispTrampoline_DoTempINR(record, 0, nullptr);
    if (n == 2 && ParseIsTag(p, "ON") && !ParseIsEmpty(p->Next)) {
        return ParseDispTrampoline_DoTempINR(record, 1, p->Next->Value);
    }
    return 0;
}

// Expects <kind> with an empty value and ID:d, plus TRACK only for MEDIA; withTracks is 1 exactly
// when that third parameter is present.
int ParseCmd_DELETE(PacketData* record) {
    const PacketParam* p = record->Params;
    int n = PktParamCount(record);
    int id;
    int kind = ParseTagIndex(p, kDeleteKinds);
    if (n < 2 || n > 3 || kind < 0 || !ParseIsEmpty(p) || !ParseIntTag(p->Next, "ID", &id)) return 0;
    int withTracks = 0;
    if (n == 3) {
        if (kind != 1 || !ParseIsEmptyTag(p->Next->Next, "TRACK")) return 0;
        withTracks = 1;
    }
    return ParseDispTrampoline_DoDelete(record, kind, id, withTracks);
}

// Kinds handed on: 0 CATEGORIES, 1 LIST, 258 READ with ITEM, 2 READ with LIST, and 3 SET.
int ParseCmd_CONFIG(PacketData* record) {
    const PacketParam* p = record->Params;
    const PacketParam* second = p ? p->Next : nullptr;
    int from = 0, count = 0;
    switch (ParseTagIndex(p, kConfigItems)) {
        case 0:  // CATEGORIES
            if (!ParseIsEmpty(p) || second) return 0;
            return ParseDispTrampoline_DoConfig(record, 0, 0, 0, nullptr, nullptr, nullptr);
        case 1:  // LIST:t [FROM [FOR]]
            if (ParseIsEmpty(p) || !ParseFromFor(second, &from, &count)) return 0;
            return ParseDispTrampoline_DoConfig(record, 1, from, count, p->Value, nullptr, nullptr);
        case 2:  // READ:t then ITEM:t (rest ignored) or LIST:t [FROM [FOR]]
            if (ParseIsEmpty(p)) return 0;
            if (ParseIsTextTag(second, "ITEM")) {
                return ParseDispTrampoline_DoConfig(record, 258, 0, 0, p->Value, second->Value, nullptr);
            }
            if (!ParseIsTextTag(second, "LIST") || !ParseFromFor(second->Next, &from, &count)) return 0;
            return ParseDispTrampoline_DoConfig(record, 2, from, count, p->Value, second->Value, nullptr);
        case 3:  // SET:t ITEM:t HAS:t
            if (!ParseSetItemHas(p)) return 0;
            return ParseDispTrampoline_DoConfig(record, 3, 0, 0, p->Value, second->Value,
                                                second->Next->Value);
        default:
            return 0;
    }
}

int ParseCmd_ACK(PacketData* record) {
    const PacketParam* p = record->Params;
    int kind = ParseTagIndex(p, kAckKinds);
    if (kind < 0 || !ParseIsEmpty(p)) return 0;
    // OK and RXD ignore any parameter that follows them.
    if (kind <= 1) return ParseDispTrampoline_DoAck(record, kind, 0);
    int number;
    if (!p->Next || !ParseHexPrefix(p->Next->Value, &number)) return 0;
    return ParseDispTrampoline_DoAck(record, kind, number);
}

int ParseCmd_COMMS(PacketData* record) {
    const PacketParam* p = record->Params;
    const PacketParam* second = p ? p->Next : nullptr;
    switch (ParseTagIndex(p, kCommsItems)) {
        case 0:  // SET:t ITEM:t HAS:t
            if (!ParseSetItemHas(p)) return 0;
            return ParseDispTrampoline_DoComms(record, 0, 0, 0, p->Value, second->Value, second->Next->Value);
        case 1:  // READ:t ITEM:t
            if (ParseIsEmpty(p) || !ParseIsTextTag(second, "ITEM") || second->Next) return 0;
            // READ hands on an empty string as the third text, whereas RESET hands on null for all
            // three texts.
            return ParseDispTrampoline_DoComms(record, 1, 0, 0, p->Value, second->Value, "");
        case 2:  // RESET alone
            if (!ParseIsEmpty(p) || second) return 0;
            return ParseDispTrampoline_DoComms(record, 2, 0, 0, nullptr, nullptr, nullptr);
        default:
            return 0;
    }
}

// Parameter-less RESET packets still return 0, because ParseDispIgnore never handles them.
int ParseCmd_RESET(PacketData* record) {
    if (PktParamCount(record) != 0) return 0;
    return ParseDispIgnore(record);
}
