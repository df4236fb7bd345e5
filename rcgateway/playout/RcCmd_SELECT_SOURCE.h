// SELECT SOURCE request to a playout zone: selects a source (NONE, TRACKDB or CD with its
// specification), optionally a container (kind and select-by) and a track (select-by), and plays
// when asked. The reply gives the source, its specification, the media id and the track numbers.
// Holds an optional owner. Sent from any thread, completed on the receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "RcCmdOwnerCB.h"

class RcCmd_SELECT_SOURCE : public RcCmdOwnerCB<RcCmd_SELECT_SOURCE> {
  public:
    // containerKind: a SelectListKinds value; the select-bys: 0 none, 1 ID, 2 NUM, 3 SKIP.
    RcCmd_SELECT_SOURCE(const std::string& dest, int sourceType, const std::string& info, int containerKind,
                        int containerBy, int containerValue, int trackBy, int trackValue, bool play,
                        GW_rctr* owner);

    int sourceType() const { return type_; }
    const std::string& info() const { return info_; }
    uint32_t mediaId() const { return mediaId_; }
    uint32_t trackNum() const { return trackNum_; }
    uint32_t origNum() const { return origNum_; }
    const std::string& dest() const { return dest_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    int type_;
    std::string info_;
    uint32_t mediaId_ = 0;
    uint32_t trackNum_ = 0;
    uint32_t origNum_ = 0;
    std::string dest_;
};
