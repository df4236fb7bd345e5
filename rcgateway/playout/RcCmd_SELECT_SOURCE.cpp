/*
 * Builds a SELECT SOURCE request from a source type, optional info, an optional container and an
 * optional track, each selected by a select-by code. The reply is walked parameter by parameter.
 * Each ID, NUM and ORIG value is accepted only at its fixed offset after its MEDIA or TRACK
 * leader.
 */
#include "RcCmd_SELECT_SOURCE.h"

#include "EnumNames.h"
#include "GWLog.h"
#include "ParamHelpers.h"
#include "RcEnums.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

namespace {
// Adds tag-of(by) = value; nothing for a select-by outside 1 to 3.
void addSelectBy(Packet& p, int by, int value) {
    std::string word;
    if (selectByName(by, word)) p.AddParam(word, value);
}
}  // namespace

RcCmd_SELECT_SOURCE::RcCmd_SELECT_SOURCE(const std::string& dest, int sourceType, const std::string& info,
                                         int containerKind, int containerBy, int containerValue, int trackBy,
                                         int trackValue, bool play, GW_rctr* owner)
    : RcCmdOwnerCB(kw_SELECT, dest, owner), type_(sourceType), info_(info), dest_(dest) {
    Packet& p = getPacket();
    const char* source = EnumToName(RcEnumNames::media_src_type, sourceType);
    // An unknown source type still sends SOURCE, with an empty value.
    p.AddParam(kw_SOURCE, source ? source : "");
    if (!info.empty()) p.AddParam(kw_INFO, info);
    // A container is added only when containerBy is non-zero and containerKind is non-zero with a
    // name. Otherwise the container is logged and left out, while the track part can still be
    // sent.
    if (containerBy != 0) {
        const char* kind = EnumToName(RcEnumNames::SelectListKinds, containerKind);
        if (containerKind != 0 && kind) {
            p.AddParam(kind, "");
            addSelectBy(p, containerBy, containerValue);
        } else {
            GWLogMsg(
                GWL_Warn,
                "RcCmd_SELECT_SOURCE : Can't specify (non-don't care) container mode without container type");
        }
    } else if (trackBy == 0) {
        GWLogMsg(GWL_Warn, "RcCmd_SELECT_SOURCE : Must specify container and/or track");
    }
    if (trackBy != 0) {
        p.AddParam(kw_TRACK, "");
        addSelectBy(p, trackBy, trackValue);
    }
    if (play) p.AddParam(kw_PLAY, "");
}

bool RcCmd_SELECT_SOURCE::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    // Only a reply led by SOURCE is accepted, and after that the callback always fires. A type or
    // info the reply lacks keeps the value given to the constructor.
    if (ack.GetParamTag(2) != kw_SOURCE) return false;
    // Positions bind each value to its leader. With SOURCE at 2, MEDIA 3, ID 4, TRACK 5, NUM 6 and
    // ORIG 7, ID sits at MEDIA+1, NUM at TRACK+1 and ORIG at TRACK+2.
    int mediaAt = 0, trackAt = 0;  // where MEDIA and TRACK were seen
    forEachParam(ack, 2, [&](int i, const std::string& tag, const std::string& value) {
        if (tag == kw_SOURCE) {
            // An unrecognised name leaves type_ negative, and that value is what sourceType() then
            // returns.
            type_ = NameToEnum(RcEnumNames::media_src_type, value.c_str());
            if (type_ < 0)
                GWLogMsg(GWL_Warn, "RcCmd_SELECT_SOURCE::HandleAck_OK -  Unknown SOURCE type `%s'",
                         value.c_str());
        } else if (tag == kw_INFO) {
            info_ = value;
        } else if (tag == kw_MEDIA) {
            mediaAt = i;
        } else if (tag == kw_ID) {
            // A misplaced ID is logged and ignored, leaving mediaId_ unchanged; the NUM and ORIG
            // checks below work the same way.
            if (mediaAt != 0 && i == mediaAt + 1)
                mediaId_ = rcAtoU32(value);
            else
                GWLogMsg(GWL_Warn,
                         "RcCmd_SELECT_SOURCE::HandleAck_OK - ID param should only occur immediately after "
                         "MEDIA param");
        } else if (tag == kw_TRACK) {
            trackAt = i;
        } else if (tag == kw_NUM) {
            if (trackAt != 0 && i == trackAt + 1)
                trackNum_ = rcAtoU32(value);
            else
                GWLogMsg(GWL_Warn,
                         "RcCmd_SELECT_SOURCE::HandleAck_OK - NUM param should only occur immediately after "
                         "TRACK param");
        } else if (tag == kw_ORIG) {
            if (trackAt != 0 && i == trackAt + 2)
                origNum_ = rcAtoU32(value);
            else
                GWLogMsg(
                    GWL_Warn,
                    "RcCmd_SELECT_SOURCE::HandleAck_OK - ORIG param should only occur two after TRACK param");
        } else {
            // Unknown tags are logged but do not fail the reply.
            GWLogMsg(GWL_Warn, "RcCmd_SELECT_SOURCE::HandleAck_OK - illegal parameter %s argument %s",
                     tag.c_str(), value.c_str());
        }
    });
    docallback_(r);
    return true;
}
