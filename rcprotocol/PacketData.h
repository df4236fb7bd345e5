// The plain record of one remote-control packet and its parameter nodes, with the
// field limits and the character-class table shared by the reader and the writer.
// The record is owned by its caller (normally a Packet); nodes are owned by the list.
// Plain data: one record must not be used by two threads at once.
#pragma once

#include <cstdint>

// Buffer sizes, terminator included.
constexpr unsigned kPktSourceIdSize = 27;  // 26 characters
constexpr unsigned kPktDestIdSize = 27;    // 26 characters
constexpr unsigned kPktCmdSize = 11;       // 10 characters
constexpr unsigned kPktTagSize = 13;       // 12 characters
constexpr unsigned kPktValueSize = 1015;   // 1013 content characters, a split NUL and the terminator

// Longest text the writer accepts from "#" through the last value.
constexpr unsigned kPktMaxBodyLength = 1028;
// Longest written packet: the body, "~", four checksum digits, CR and LF.
constexpr unsigned kPktMaxWrittenLength = kPktMaxBodyLength + 1 + 4 + 2;
// Longest value that may be stored in a parameter before escaping.
constexpr unsigned kPktMaxValueLength = 1014;

struct PacketParam {
    char Tag[kPktTagSize];      // tag, NUL-terminated
    char Value[kPktValueSize];  // unescaped value; after a "%" split: first part, NUL, second part, NUL
    char* Part2;                // second part inside Value, or null
    PacketParam* Next;          // next parameter, or null
};

struct PacketData {
    char SourceId[kPktSourceIdSize];
    char DestId[kPktDestIdSize];
    char OutSeqChar;  // before the first "$"; 0 = none
    char InSeqChar;   // after the command word's closing "$"; 0 = none
    char Cmd[kPktCmdSize];
    PacketParam* Params;  // head of the parameter list, in packet order
    char* EscapedParams;  // borrowed, already escaped parameter text; set only while writing
};

// Character classes, indexed by a 7-bit code. Bytes of 0x80 and above have no class.
enum PktClassBit : uint8_t {
    kPktLetter = 1,
    kPktDigit = 2,
    kPktHexDigit = 4,
    kPktPlain = 8,
};

extern const uint8_t PktCharClass[128];

// True when byte c (any value) carries one of the class bits in mask.
inline bool PktHasClass(unsigned char c, unsigned mask) {
    return c < 0x80 && (PktCharClass[c] & mask) != 0;
}

// A sequence character is a letter or a digit.
inline bool PktIsSeqChar(unsigned char c) {
    return PktHasClass(c, kPktLetter | kPktDigit);
}
