/*
 * Asks the server about one CD drive and stores the reply's disc type, track count, media id, user
 * and drive state in contents before calling back.
 */
#include "RcCmd_STATUS_CD.h"

#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_STATUS_CD::RcCmd_STATUS_CD(int drive) : RcCmdTmplCB<RcCmd_STATUS_CD>(kw_STATUS, ServerDestId) {
    packet_.AddParam(kw_CD, drive);
}

bool RcCmd_STATUS_CD::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    if (ack.GetParamTag(2) != kw_CD) return false;
    contents.type = DriveContents::typeFromText(ack.GetParamTag(3));
    // Only an audio disc's reply carries the track count and the later tagged fields; for any
    // other type only the type is stored and the rest keeps its earlier values.
    if (contents.type == CD_AUDIO) {
        contents.numTracks = rcAtoi(ack.GetParamValue(3));
        for (int i = 4; i <= ack.NumParams(); ++i) {
            std::string tag, value;
            ack.GetParam(i, &tag, &value);
            if (tag == kw_ID) {
                contents.mediaId = rcAtoi(value);
            } else if (tag == kw_USER) {
                contents.user = DriveContents::userFromText(value);
            } else if (tag == kw_INFO) {
                contents.driveState = DriveContents::driveStateFromText(value);
            }
        }
    }
    docallback_(result);
    return true;
}
