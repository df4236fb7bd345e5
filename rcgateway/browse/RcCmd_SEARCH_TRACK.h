// SEARCH TRACK request: the details of one track and, with full, of its album.
// Completes once on every OK reply: with the OK result when it could be read, else with an ERROR
// result (RCERR_UNREADABLE_REPLY) and the fields after the mismatch left empty.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "BrowseItem.h"
#include "RcCmdOwnerCB.h"
#include "RcHMS.h"

class RcCmd_SEARCH_TRACK : public RcCmdOwnerCB<RcCmd_SEARCH_TRACK> {
  public:
    // A trackId of 0 sends an empty ID.
    RcCmd_SEARCH_TRACK(uint32_t trackId, bool full, GW_rctr* owner, const std::string& destId);

    bool full() const { return full_; }
    const BrowseItem& track() const { return track_; }  // name and id
    const std::string& artist() const { return artist_; }
    const std::string& type() const { return type_; }
    const RcHMS& length() const { return length_; }
    int compr() const { return compr_; }
    const BrowseItem& album() const { return album_; }  // id; with full also num, name, artist, genre
    const RcHMS& albumLength() const { return albumLength_; }
    uint32_t total() const { return total_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    bool full_;
    BrowseItem track_;
    std::string artist_;
    std::string type_;
    RcHMS length_;
    int compr_ = -1;
    BrowseItem album_;
    RcHMS albumLength_;
    uint32_t total_ = 0;
};
