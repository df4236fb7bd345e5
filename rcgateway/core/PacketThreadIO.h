// The calling thread's byte source and sink behind PacketRxGetc and PacketTxPut.
// Packet::Encode sets the sink around each write; the library never sets the
// source. These setters let the codec be driven from strings directly.
// Per thread: each affects only the calling thread.
#pragma once

#include <string>

// REQUIRES: text stays live while the cursor is in use; null clears it.
void PacketSetRxCursor(const char* text);
// REQUIRES: *out stays live while it is set; null clears it.
void PacketSetTxOutput(std::string* out);
