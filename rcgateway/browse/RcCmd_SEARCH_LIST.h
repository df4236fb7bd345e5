// SEARCH LIST request: one page of a tagged search result, rows from..to of the given categories.
// The reply's rows (AT, then one HAS per column) go to its SearchList; an ERROR or WARNING ends the
// request without a report. Handles its acknowledgements itself (RXD keeps it pending). Holds an
// optional owner. Sent from any thread, acknowledged on the receive thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GW_rctr.h"
#include "Packet.h"
#include "RcCmd.h"

class SearchList;

class RcCmd_SEARCH_LIST : public RcCmd {
  public:
    // *list must outlive the command; owner may be null.
    RcCmd_SEARCH_LIST(SearchList* list, int tag, const std::vector<std::string>& categories, uint32_t from,
                      uint32_t to, bool unique, bool ordered, GW_rctr* owner);

    Packet& getPacket() override { return packet_; }
    bool HandleAck(Packet& ack, int kind, int errorNumber) override;
    bool isPending() override { return pending_; }

    uint32_t from() const { return from_; }
    uint32_t count() const { return count_; }
    bool eof() const { return eof_; }
    int tag() const { return tag_; }
    const std::vector<std::vector<std::string>>& rows() const { return rows_; }

  private:
    bool readPage_(Packet& ack);

    uint32_t from_ = 0;
    uint32_t count_ = 0;
    bool eof_ = false;
    std::vector<std::vector<std::string>> rows_;
    int tag_;
    SearchList* list_;
    bool pending_ = true;
    Packet packet_;
    size_t columns_;  // the number of categories
    GW_refct owner_;
};
