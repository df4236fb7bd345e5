/*
 * Reads the shared search-cache reply prefix using one success flag.
 */
#include "SearchCacheReply.h"

#include "Packet.h"
#include "RcKeywords.h"

using namespace RcKeywords;

int readSearchCachePrefix(Packet& ack, const char* word, bool& ok, std::string* wordValue) {
    ack.GetParamValueIfTag(kw_SEARCH, 2, &ok);
    ack.GetParamValueIfTag(kw_CACHE, 3, &ok);
    std::string value = ack.GetParamValueIfTag(word, 4, &ok);
    if (wordValue) *wordValue = value;
    // The three prefix parameters sit at positions 2 to 4, so the body starts at 5.
    return 5;
}
