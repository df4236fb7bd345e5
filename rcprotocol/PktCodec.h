// Reader, writer, checksums and escaping of the remote-control packet text.
// Plain reentrant functions over a caller-owned PacketData: they touch only the
// record passed in and their locals. The byte sink and receive cursor behind
// PacketTxPut and PacketRxGetc are per thread (provided by the packet object).
#pragma once

#include "PacketData.h"

// Results of PktReadField.
enum PktFieldResult {
    kPktFieldDelimiter = 0,  // the delimiter ended the field
    kPktFieldEnd = 1,        // the text ended (NUL)
    kPktFieldControl = 2,    // a control character
    kPktFieldTilde = 3,      // a "~" not preceded by "\"
    kPktFieldTooLong = 4,    // max characters read without the delimiter
    kPktFieldHighByte = 5,   // a byte of 0x80 or above
};

// Results of PktReadValue.
enum PktValueResult {
    kPktValueNextParam = 0,  // ended by "<"
    kPktValueControl = 2,    // a control character or a byte of 0x80 and above
    kPktValueEnd = 3,        // ended by "~"
    kPktValueTooLong = 4,
    kPktValueForbidden = 5,  // an unescaped # $ > @ or a second "%"
};

// --- Reader ---

// Parses one NUL-terminated packet that starts at text[0] and includes its CR LF.
// Returns 1 on success, 0 on any error. REQUIRES: *record is cleared (PktReset).
int PktParse(const char* text, PacketData* record, int escapesOn);

// Copies one header field or tag into out (max characters at most, always terminated);
// *cursor is left after the last byte read. Returns a PktFieldResult.
int PktReadField(const char** cursor, char* out, unsigned max, char delimiter);

// Reads one value into out (always terminated) and sets *part2 to the second part
// of a "%" split, or null; *cursor is left after the byte that ended it.
// Returns a PktValueResult. REQUIRES: out holds at least max + 1 bytes.
int PktReadValue(const char** cursor, char* out, unsigned max, char** part2, int escapesOn);

// Sum and rotation bytes over [start, end), stopping at the first byte outside
// 0x20-0x7F. Returns 1 only when the last byte taken was "~"; 0 when end is null.
int PktChecksum(const char* start, const char* end, unsigned* sum, unsigned* rotation);

int PktParamCount(const PacketData* record);

// 1 when a and b are the same pointer or both non-null and equal; 0 otherwise.
int PktTagEquals(const char* a, const char* b);

// --- Digits, shared by the reader and the parsers ---

// The value of hex digit c (either case); -1 for any other byte.
int PktHexValue(unsigned char c);

// The byte written as the two hex digits that begin text (either case) into *value; false, and
// *value untouched, when text does not begin with two.
bool PktReadHexByte(const char* text, unsigned* value);

// Reads the ASCII digits that begin *text (none: 0) into *value and moves *text past them. False,
// and *value untouched, when the number exceeds 4294967295: it is refused, never wrapped.
bool PktReadDecimal(const char** text, unsigned* value);

// Releases every parameter node and sets Params to null.
void PktFreeParams(PacketData* record);

// With freeAll, frees the parameters; then empties the header and the lists.
void PktReset(PacketData* record, int freeAll);

// Reads one line from the thread's receive cursor and parses it; 0 when the line
// did not end in LF.
int PktReadAndParse(PacketData* record, int escapesOn);
int PktReadAndParseEscaped(PacketData* record);

// Reads bytes through PacketRxGetc into buffer until an LF or 1030 bytes were
// stored; terminates it. Returns 1 when the line ended with LF.
// REQUIRES: buffer holds at least kPktReadLineSize bytes.
constexpr unsigned kPktReadLineMax = 1030;
constexpr unsigned kPktReadLineSize = kPktReadLineMax + 1;
int PktReadLine(char* buffer);

// --- Writer ---

// Writes the packet text through PacketTxPut in one call (numChk 0: no checksum,
// 1: the sum byte, 2 or more: both bytes). Returns PacketTxPut's result, or 0
// (and writes nothing) when the text is too long, holds a byte outside 0x20-0x7F,
// or has a header field or tag that would shift the fields on the wire.
int PktWrite(const PacketData* record, unsigned numChk);
int PktWriteChecked(const PacketData* record);

// Copies text with its NUL to *cursor and leaves *cursor on the copied NUL.
void PktCopyAdvance(char** cursor, const char* text);

// True when a header field or tag can be written verbatim without changing where
// the fields of the packet fall: no control or high byte, no "~", no delimiter.
bool PktFieldWritable(const char* text, char delimiter);

// Escapes the first NUL-terminated value into [*cursor, end) (escape on) or copies
// it unchanged (escape off), leaving *cursor after the last byte written. Stops
// and returns false when the room would be exceeded; never writes a terminator.
bool PktEscapeValue(const char* value, char** cursor, const char* end, int escape);

// --- Provided by the packet object ---

// Memory for one parameter node, or null; released with PktParamFree.
PacketParam* PktParamAlloc(unsigned size);
void PktParamFree(PacketParam* node);

// Appends bytes to the calling thread's current output string; 0 when it has none.
int PacketTxPut(const char* data, unsigned length);

// Next byte (0-255) of the calling thread's receive cursor; -1 at its NUL or when
// none is set.
int PacketRxGetc();
