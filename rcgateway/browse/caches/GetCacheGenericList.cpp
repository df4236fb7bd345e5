/*
 * Appends each entry parsed from a page, so successive pages accumulate in listing order.
 */
#include "GetCacheGenericList.h"

bool GetCacheGenericList::parse(Packet& pkt, uint32_t, uint32_t n, int& index) {
    for (uint32_t i = 0; i < n; ++i) {
        BrowseItem item;
        if (!BrowseItem::parse(kind_, item, pkt, index)) return false;
        entries_.push_back(item);
    }
    return true;
}
