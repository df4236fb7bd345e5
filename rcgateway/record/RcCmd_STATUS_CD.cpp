/*
 * Asks what one drive holds and, on an OK reply, fills contents from it before the callback runs.
 */
#include "RcCmd_STATUS_CD.h"

#include "ParamHelpers.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_STATUS_CD::RcCmd_STATUS_CD(int drive) : RcCmdTmplCB<RcCmd_STATUS_CD>(kw_STATUS, ServerDestId) {
    packet_.AddParam(kw_CD, drive);
}

bool RcCmd_STATUS_CD::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    if (ack.GetParamTag(2) != kw_CD) return false;
    contents.type = DriveContents::typeFromText(ack.GetParamTag(3));
    // Only an audio disc has its track count read from parameter 3's value and its ID, USER and
    // INFO parameters read; other types keep the defaults.
    if (contents.type == CD_AUDIO) {
        contents.numTracks = rcAtoi(ack.GetParamValue(3));
        forEachParam(ack, 4, [&](int, const std::string& tag, const std::string& value) {
            contents.readParam(tag, value);
        });
    }
    docallback_(result);
    return true;
}
