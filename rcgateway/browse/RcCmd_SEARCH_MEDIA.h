// SEARCH MEDIA request: the details of one album. Completes on every OK reply whose
// second parameter is MEDIA; unknown parameters are logged and skipped.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "RcCmdOwnerCB.h"
#include "RcHMS.h"

class RcCmd_SEARCH_MEDIA : public RcCmdOwnerCB<RcCmd_SEARCH_MEDIA> {
  public:
    // An albumId of 0 sends an empty ID.
    RcCmd_SEARCH_MEDIA(uint32_t albumId, GW_rctr* owner, const std::string& destId);

    uint32_t albumId() const { return id_; }
    const std::string& type() const { return type_; }
    uint32_t total() const { return total_; }
    const std::string& source() const { return source_; }
    const RcHMS& length() const { return length_; }
    const std::string& name() const { return name_; }
    const std::string& artist() const { return artist_; }
    const std::string& genre() const { return genre_; }
    bool lookup() const { return lookup_; }
    bool can() const { return can_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    uint32_t id_ = 0;
    std::string type_;
    uint32_t total_ = 0;
    std::string source_;
    RcHMS length_;
    std::string name_;
    std::string artist_;
    std::string genre_;
    bool lookup_ = false;
    bool can_ = true;
};
