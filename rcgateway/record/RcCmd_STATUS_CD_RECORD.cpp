/*
 * Asks whether one drive is recording. The OK reply sets recording, track and position before the
 * callback runs.
 */
#include "RcCmd_STATUS_CD_RECORD.h"

#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_STATUS_CD_RECORD::RcCmd_STATUS_CD_RECORD(int drive)
    : RcCmdTmplCB<RcCmd_STATUS_CD_RECORD>(kw_STATUS, ServerDestId) {
    packet_.AddParam(kw_CD, drive);
    packet_.AddParam(kw_RECORD, "");
}

bool RcCmd_STATUS_CD_RECORD::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    if (ack.GetParamTag(2) != kw_CD || ack.GetParamTag(3) != kw_RECORD) return false;
    for (int i = 4; i <= ack.NumParams(); ++i) {
        std::string tag, value;
        ack.GetParam(i, &tag, &value);
        // Parameters are read in order, so NONE after TRACK or POS clears recording again but
        // keeps the track and position already read. Other tags are ignored without a log.
        if (tag == kw_NONE) {
            recording = false;
        } else if (tag == kw_TRACK) {
            recording = true;
            track = rcAtoi(value);
        } else if (tag == kw_POS) {
            recording = true;
            position = rcAtoi(value);
        }
    }
    docallback_(result);
    return true;
}
