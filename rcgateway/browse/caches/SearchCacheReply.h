// The reply prefix shared by the search-cache commands: from parameter 2 the echo
// "SEARCH", "CACHE" and the request's own word, each checked only while the words
// before it matched. Plain function over a packet; any thread.
#pragma once

#include <string>

class Packet;

// Checks the prefix with the shared success flag ok; the value of the word's
// parameter goes to *wordValue when given. Returns the position after the prefix.
int readSearchCachePrefix(Packet& ack, const char* word, bool& ok, std::string* wordValue = nullptr);
