// CompCmd_CD_Data: the identity of the disc in a drive and, when asked, its tracks: STATUS <CD><MEDIA>,
// then for a disc that is present SEARCH <MEDIA><ID>..<TRACK> (every page). It reports once, through
// its callback, with what it gathered. Reference counted: each of its commands holds it. Sent on the
// caller's thread; continued and completed on the receive thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "BrowseItem.h"
#include "CDData.h"
#include "CallBackAdaptorArg2.h"
#include "GWCmdResult.h"
#include "GW_rctr.h"

class GatewayBase;
class RcCmd_SEARCH_MEDIA_TRACK;
class RcCmd_STATUS_CD_MEDIA;

class CompCmd_CD_Data : public GW_rctr {
  public:
    typedef CallBackAdaptorArg2<CompCmd_CD_Data*, GWCmdResult&> Callback;

    // The most tracks asked for.
    static constexpr int kMaxTracks = 999;

    // REQUIRES: *gateway outlives the composite.
    CompCmd_CD_Data(GatewayBase* gateway, int drive, bool withTracks);

    // Takes ownership of cb. Set, with the id, before Send.
    void setCallback(Callback* cb) { callback_.reset(cb); }
    void setId(int id) { cmdId_ = id; }
    int id() const { return cmdId_; }

    // Sends the first request. The caller must not touch the composite afterwards unless it holds a
    // reference on it.
    void Send();
    void ack_STATUS_CD_MEDIA(RcCmd_STATUS_CD_MEDIA* cmd, GWCmdResult& result);
    void ack_SEARCH_MEDIA_TRACK(RcCmd_SEARCH_MEDIA_TRACK* cmd, GWCmdResult& result);

    bool mediaKnown() const { return mediaKnown_; }
    uint32_t mediaId() const { return mediaId_; }
    const CDData& data() const { return data_; }

  private:
    void send_smt();
    void complete_(GWCmdResult& result);

    std::unique_ptr<Callback> callback_;
    bool mediaKnown_ = false;
    uint32_t mediaId_ = 0;
    CDData data_;
    GatewayBase* gateway_;
    int drive_;
    bool withTracks_;
    std::vector<BrowseItem> items_;  // filled by the track search
    int cmdId_ = -1;
};
