// RcCmd_RECORD_CD: RECORD <CD>drive[<COMPR>id] then <TRACK>n for each selected track, or
// [<FROM>first][<TO>last]: starts recording the disc in a drive. Its reply gives the number of tracks
// to record, failed and left. Sent by the RecordGateway; acknowledged on the receive thread.
#pragma once

#include <vector>

#include "RcCmdTmpl.h"

class RcCmd_RECORD_CD : public RcCmdTmplCB<RcCmd_RECORD_CD> {
  public:
    // TRACK i + 1 for every set flag i; COMPR only when compr is not 0.
    RcCmd_RECORD_CD(int drive, const std::vector<bool>& tracks, int compr);
    // FROM only when first is not 1, TO only when last is not 0 (the disc's last track).
    RcCmd_RECORD_CD(int drive, int first, int last, int compr);
    // False without a callback unless the reply begins <RECORD><CD> with this drive's number.
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

    int drive() const { return drive_; }

    int total = 0;
    int failed = 0;
    int left = 0;

  private:
    void addHead_(int compr);
    int drive_;
};
