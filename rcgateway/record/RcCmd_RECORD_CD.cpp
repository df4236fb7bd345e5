/*
 * Builds the RECORD request for one drive in one of two shapes, a track list or a FROM/TO range,
 * both after the same CD and optional COMPR head. It reads the OK reply's TOTAL, FAILED and LEFT
 * counts into public fields, then fires the callback.
 */
#include "RcCmd_RECORD_CD.h"

#include "GWLog.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_RECORD_CD::RcCmd_RECORD_CD(int drive, const std::vector<bool>& tracks, int compr)
    : RcCmdTmplCB<RcCmd_RECORD_CD>(kw_RECORD, ServerDestId), drive_(drive) {
    addHead_(compr);
    // Flags are 0-based and track numbers 1-based: {false, true, true} sends TRACK 2 and TRACK 3.
    // An empty or all-false vector sends no TRACK at all.
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i]) packet_.AddParam(kw_TRACK, static_cast<int>(i + 1));
}

RcCmd_RECORD_CD::RcCmd_RECORD_CD(int drive, int first, int last, int compr)
    : RcCmdTmplCB<RcCmd_RECORD_CD>(kw_RECORD, ServerDestId), drive_(drive) {
    addHead_(compr);
    if (first != 1) packet_.AddParam(kw_FROM, first);
    if (last != 0) packet_.AddParam(kw_TO, last);
}

void RcCmd_RECORD_CD::addHead_(int compr) {
    packet_.AddParam(kw_CD, drive_);
    if (compr != 0) packet_.AddParam(kw_COMPR, compr);
}

bool RcCmd_RECORD_CD::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    // A reply for another drive is rejected before any field is touched, so its counts never land
    // in this command.
    if (ack.GetParamTag(2) != kw_RECORD || ack.GetParamTag(3) != kw_CD ||
        rcAtoi(ack.GetParamValue(3)) != drive_)
        return false;
    for (int i = 4; i <= ack.NumParams(); ++i) {
        std::string tag, value;
        ack.GetParam(i, &tag, &value);
        if (tag == kw_TOTAL) {
            total = rcAtoi(value);
        } else if (tag == kw_FAILED) {
            failed = rcAtoi(value);
        } else if (tag == kw_LEFT) {
            left = rcAtoi(value);
        } else {
            // An unknown tag is logged but does not fail the reply; the counts already read are
            // kept.
            GWLogMsg(GWL_Warn, "RcCmd_RECORD_CD::HandleAck_OK  - unexpected parameter %s", tag.c_str());
        }
    }
    docallback_(result);
    return true;
}
