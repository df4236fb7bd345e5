// Recognising the remote-control requests a simulated server serves and building its replies'
// common parts. Plain functions over SimPacket; reentrant.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "FaultPlan.h"
#include "SimNumber.h"
#include "SimPacket.h"

namespace orvosim {

// Error numbers of the server's ERROR acknowledgements.
constexpr uint32_t kErrUnknownRequest = 0x01;
constexpr uint32_t kErrNotFound = 0x02;
constexpr uint32_t kErrTooLong = 0x03;

// The kind of a request by its word and parameter shape; none for anything the server does not serve.
std::optional<RequestKind> classifyRc(const SimPacket& request);

// Parameter i (0-based) carries tag and an empty value; carries tag and such a decimal.
bool emptyAt(const SimPacket& p, size_t i, const char* tag);
bool decimalAt(const SimPacket& p, size_t i, const char* tag);
// Parameter i carries tag and the value ON or OFF.
bool onOffAt(const SimPacket& p, size_t i, const char* tag);
// The value of parameter i, known to hold such a decimal (checked when the request was classified).
uint32_t decimalValue(const SimPacket& p, size_t i);

// text in lower case (ASCII letters only).
std::string lower(std::string text);

// A length as h:mm:ss.
std::string formatHms(uint32_t seconds);

// An acknowledgement of request: from "server" to its sender, with its sequence character, the
// first parameter tagged word (OK, ERROR, ...).
SimPacket makeAck(const SimPacket& request, const char* word);
// An UPDATE notification from "server" to dest, without parameters.
SimPacket makeUpdate(const std::string& dest);
// An ERROR acknowledgement whose MESSAGE starts with the number as two hex digits.
SimPacket makeError(const SimPacket& request, uint32_t number, const std::string& text);

}  // namespace orvosim
