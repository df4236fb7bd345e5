// A list sink: the entries of one listing, read from its reply pages. Reference
// counted; the commands of the listing hold it, and whoever reads the entries does
// so during the listing's completion. Filled and read on the receive thread.
#pragma once

#include <cstdint>
#include <vector>

#include "BrowseItem.h"
#include "GW_rctr.h"

class Packet;

class GetCacheGenericList : public virtual GW_rctr {
  public:
    // kind is the record kind the entries are read as (a ListType).
    explicit GetCacheGenericList(int kind) : kind_(kind) {}

    // Reads n entries from parameter index on, appending each one read in full; stops
    // at the first that fails and returns false. from is not used.
    bool parse(Packet& pkt, uint32_t from, uint32_t n, int& index);

    std::vector<BrowseItem>& entries() { return entries_; }
    int kind() const { return kind_; }

  private:
    std::vector<BrowseItem> entries_;
    int kind_;
};
