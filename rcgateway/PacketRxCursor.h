// The calling thread's receive cursor behind PacketRxGetc. The library never sets
// it; it exists so the line reader of the codec can be driven from a string.
// Per thread: affects only the calling thread.
#pragma once

// REQUIRES: text stays live while the cursor is in use; null clears it.
void PacketSetRxCursor(const char* text);
