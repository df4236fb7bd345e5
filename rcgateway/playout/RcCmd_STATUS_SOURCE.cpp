/*
 * Sends STATUS SOURCE and reads the source type word through the media_src_type name table,
 * together with the INFO text.
 */
#include "RcCmd_STATUS_SOURCE.h"

#include "GWLog.h"
#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_STATUS_SOURCE::RcCmd_STATUS_SOURCE(const std::string& dest) : RcCmdTmplCB(kw_STATUS, dest) {
    getPacket().AddParam(kw_SOURCE, "");
}

bool RcCmd_STATUS_SOURCE::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    bool ok = true;
    const int type = ack.GetParamEnumIfTag(kw_SOURCE, 2, RcEnumNames::media_src_type, &ok);
    const std::string info = ack.GetParamValueIfTag(kw_INFO, 3, &ok);
    if (!ok) {
        GWLogMsg(
            GWL_Warn,
            "RcCmd_STATUS_SOURCE::HandleAck_OK -failed to parse <SOURCE>media_src_type<INFO>media_src_spec");
        return false;
    }
    // The fields are set only after both tags are found, so a refused reply leaves the earlier
    // type and info in place.
    type_ = type;
    info_ = info;
    docallback_(r);
    return true;
}
