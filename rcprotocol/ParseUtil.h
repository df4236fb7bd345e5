// Reading helpers shared by the inbound parsers: a parameter is checked by its tag and the shape of its
// value (empty, text, decimal, one word of a list). A null parameter (past the end of the list) fails
// every check, so grammars can walk the list without counting first.
// Pure functions over the caller's record; any thread.
#pragma once

#include <cstdint>

#include "PacketData.h"
#include "ParseCmd.h"
#include "PktCodec.h"

// The value words OFF and ON, in protocol order (OFF 0, ON 1).
inline constexpr const char* kParseOnOff[] = {"OFF", "ON", nullptr};

// The i-th parameter (0-based), or null.
inline const PacketParam* ParseParamAt(const PacketData* record, int i) {
    const PacketParam* p = record->Params;
    while (p && i-- > 0) p = p->Next;
    return p;
}

inline bool ParseIsTag(const PacketParam* p, const char* tag) {
    return p && PktTagEquals(p->Tag, tag);
}
inline bool ParseIsEmpty(const PacketParam* p) {
    return p && p->Value[0] == '\0';
}
// p carries tag and an empty value.
inline bool ParseIsEmptyTag(const PacketParam* p, const char* tag) {
    return ParseIsTag(p, tag) && p->Value[0] == '\0';
}
// p carries tag and a non-empty value.
inline bool ParseIsTextTag(const PacketParam* p, const char* tag) {
    return ParseIsTag(p, tag) && p->Value[0] != '\0';
}
// p carries tag and an unsigned decimal value.
inline bool ParseDecimalTag(const PacketParam* p, const char* tag, unsigned* out) {
    return ParseIsTag(p, tag) && ParseDecimal(p->Value, out);
}
// v as a value of an int parameter of a handler operation; false for 2^31 and more, so a number the
// operation cannot take is refused instead of being handed on as a negative one.
inline bool ParseFitsInt(uint64_t v, int* out) {
    if (v > 0x7FFFFFFFu) return false;
    *out = static_cast<int>(v);
    return true;
}
// text is an unsigned decimal (ParseDecimal) that fits an int parameter.
inline bool ParseIntDecimal(const char* text, int* out) {
    unsigned v;
    return ParseDecimal(text, &v) && ParseFitsInt(v, out);
}
// p carries tag and an unsigned decimal value that fits an int parameter.
inline bool ParseIntTag(const PacketParam* p, const char* tag, int* out) {
    return ParseIsTag(p, tag) && ParseIntDecimal(p->Value, out);
}
// p carries tag and a signed decimal value.
inline bool ParseSignedTag(const PacketParam* p, const char* tag, int* out) {
    return ParseIsTag(p, tag) && ParseSignedDecimal(p->Value, out);
}
// Index of p's value in list when p carries tag; -1 otherwise.
inline int ParseWordTag(const PacketParam* p, const char* tag, const char* const* list) {
    return ParseIsTag(p, tag) ? ParseKeyword(p->Value, list) : -1;
}
// Index of p's tag in list; -1 for a null p or a tag not in the list.
inline int ParseTagIndex(const PacketParam* p, const char* const* list) {
    return p ? ParseKeyword(p->Tag, list) : -1;
}
// The value of the two hex digits that begin text (either case); false when there are not two.
bool ParseHexPrefix(const char* text, int* out);
// Exactly the three parameters p (with a text), ITEM:t and HAS:t. REQUIRES: p is not null.
bool ParseSetItemHas(const PacketParam* p);
