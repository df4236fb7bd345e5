// The application's compiled-in message table: numbered texts with numbered inserts, ids 3 to 315.
// Read-only after static initialisation; safe from any thread.
#pragma once

#include <string>

// The table text of entry id into out (empty when there is none). True when the entry exists and
// is not empty.
bool LoadResString(int id, std::string& out);
// The insert of entry id that holds a reason (why it happened), which the formatting lays out on
// lines of its own below the rest (LKAppendReason); 0 when it has none. The reason is the entry's
// last insert, followed by nothing or the full stop that ends the message.
int LoadResReason(int id);
