// The application's compiled-in message table: numbered texts with numbered inserts, ids 3 to 315.
// Read-only after static initialisation; safe from any thread.
#pragma once

#include <string>

// The table text of entry id into out (empty when there is none). True when the entry exists and
// is not empty.
bool LoadResString(int id, std::string& out);
