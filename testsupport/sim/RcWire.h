// The simulated server's own remote-control text codec: escaping, checksums, writing and reading one
// packet line. Plain functions over SimPacket; no sockets. Reentrant: they touch only their arguments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "SimPacket.h"

namespace orvosim {

// Text from "#" through the last value that a writer may produce.
constexpr size_t kRcWriteTextLimit = 1028;
// A receiver keeps at most this many bytes of one packet, CR LF included.
constexpr size_t kRcReceivePacketLimit = 1029;
// Text through the last value that still fits a receiver with both checksum bytes: 1029 less "~",
// four hex digits and CR LF.
constexpr size_t kRcReplyTextLimit = kRcReceivePacketLimit - 7;
// Longest packet any writer sends: 1028, "~", four digits, CR LF.
constexpr size_t kRcMaxPacket = kRcWriteTextLimit + 7;

constexpr size_t kRcMaxSource = 26;  // written; 25 read
constexpr size_t kRcMaxDest = 26;
constexpr size_t kRcMaxCmd = 10;
constexpr size_t kRcMaxTag = 12;
constexpr size_t kRcMaxValue = 1014;      // bytes before escaping
constexpr size_t kRcMaxReadValue = 1013;  // characters after unescaping, both parts

// True for the characters written unescaped in a value.
bool rcIsPlain(unsigned char c);
// True for a letter or digit, the characters allowed as sequence characters.
bool rcIsSeqChar(char c);

// A value escaped for the wire.
std::string rcEscape(std::string_view value);

// Sum byte and rotation byte over every byte of text.
void rcChecksum(std::string_view text, unsigned* sum, unsigned* rotation);

// Length of the written text from "#" through the last escaped value (no "~", checksum or CR LF).
size_t rcTextLength(const SimPacket& packet);

// Writes packet as one line with numChk checksum bytes (0, 1 or 2) and CR LF. False, with out
// untouched, when a header field or tag is too long or holds a byte outside 0x20-0x7E or its own
// delimiter, when a value is longer than kRcMaxValue, or when the text passes kRcWriteTextLimit.
bool rcEncode(const SimPacket& packet, int numChk, std::string* out);

// Reads one line (ending in CR LF, nothing after it) by the receiver's rules: field limits, escapes,
// the optional checksum. A value split by an unescaped "%" keeps its first part only.
bool rcParse(std::string_view line, SimPacket* out);

}  // namespace orvosim
