// CompCmd_COMPR: the compression encodings a server offers, with their usage and details. On servers
// older than 01.03 it asks STATUS <COMPR>AUDIO for the ids (recording and playback); on newer ones it
// reads the configuration items RecordEncodings/Audio of the server and PlaybackEncodings/Audio of
// zone "Z01". Then it asks STATUS <COMPR><ID>n for each encoding, one query at a time, and reports
// once, through its callback. Reference counted: each of its commands holds it. Sent on the caller's
// thread; continued and completed on the receive thread.
#pragma once

#include <memory>
#include <vector>

#include "CallBackAdaptorArg2.h"
#include "GWCmdResult.h"
#include "GW_rctr.h"
#include "RecordEncoding.h"

class GatewayBase;
class RcCmd_CFG_READ_ITEM;
class RcCmd_STATUS_COMPR;
class RcCmd_STATUS_COMPR_ID;

class CompCmd_COMPR : public GW_rctr {
  public:
    typedef CallBackAdaptorArg2<CompCmd_COMPR*, GWCmdResult&> Callback;

    // REQUIRES: *gateway outlives the composite.
    CompCmd_COMPR(GatewayBase* gateway, bool olderServer);

    // Takes ownership of cb. Set, with the id, before Send.
    void setCallback(Callback* cb) { callback_.reset(cb); }
    void setId(int id) { cmdId_ = id; }
    int id() const { return cmdId_; }

    // Sends the first request. The caller must not touch the composite afterwards unless it holds a
    // reference on it.
    void Send();
    // ORs bits into the encoding with this id, or appends a new one.
    void addEncoding(int id, int bits);

    void ack_STATUS_COMPR(RcCmd_STATUS_COMPR* cmd, GWCmdResult& result);
    void ack_RecordEncodings(RcCmd_CFG_READ_ITEM* cmd, GWCmdResult& result);
    void ack_PlaybackEncodings(RcCmd_CFG_READ_ITEM* cmd, GWCmdResult& result);
    void ack_STATUS_COMPR_ID(RcCmd_STATUS_COMPR_ID* cmd, GWCmdResult& result);

    // The encodings gathered, in the order their ids first came.
    const std::vector<RecordEncoding>& encodings() const { return encodings_; }

  private:
    // Queries the encoding at index_, or reports result when every encoding has been queried.
    void queryNext(GWCmdResult& result);
    void readItem_(const char* dest, const char* category,
                   void (CompCmd_COMPR::*ack)(RcCmd_CFG_READ_ITEM*, GWCmdResult&));
    void complete_(GWCmdResult& result);

    std::unique_ptr<Callback> callback_;
    std::vector<RecordEncoding> encodings_;  // fixed while the detail queries run
    GatewayBase* gateway_;
    int cmdId_ = -1;
    bool olderServer_;
    size_t index_ = 0;  // the next encoding to query
};
