/*
 * Requests the details of one album and reads them from the OK reply. The parameters after MEDIA
 * may come in any order, and each overwrites one field. LOOKUP and the CAN after it are read as
 * YES/NO flags. Anything unexpected is logged and skipped without failing the reply, so the
 * callback always runs once MEDIA is found.
 */
#include "RcCmd_SEARCH_MEDIA.h"

#include "GWLog.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_SEARCH_MEDIA::RcCmd_SEARCH_MEDIA(uint32_t albumId, GW_rctr* owner, const std::string& destId)
    : RcCmdOwnerCB(kw_SEARCH, destId, owner) {
    Packet& p = getPacket();
    p.AddParam(kw_MEDIA, "");
    p.AddParam(kw_ID, albumId == 0 ? std::string() : std::to_string(albumId));
}

namespace {
// Reads one YES/NO value into out; false, out unchanged, for any other value.
bool yesNo(const std::string& value, bool& out) {
    if (value != val_YES && value != val_NO) return false;
    out = value == val_YES;
    return true;
}
}  // namespace

bool RcCmd_SEARCH_MEDIA::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    if (ack.GetParamTag(2) != kw_MEDIA) return false;
    std::string prev;
    // Scanning starts at the third parameter, past the command and MEDIA. prev holds the tag read
    // just before, so CAN is accepted only right after LOOKUP, as in LOOKUP YES CAN NO.
    for (int i = 3; i <= ack.NumParams(); ++i) {
        std::string tag, value;
        ack.GetParam(i, &tag, &value);
        // Converted for every parameter, but only ID and TOTAL use the number.
        const uint32_t number = rcAtoU32(value);
        if (tag == kw_ID)
            id_ = number;
        else if (tag == kw_TYPE)
            type_ = value;
        else if (tag == kw_TOTAL)
            total_ = number;
        else if (tag == kw_SOURCE)
            source_ = value;
        else if (tag == kw_LEN)
            length_ = RcHMS(value, 0);
        else if (tag == kw_NAME)
            name_ = value;
        else if (tag == kw_ARTIST)
            artist_ = value;
        else if (tag == kw_GENRE)
            genre_ = value;
        else if (tag == kw_LOOKUP) {
            // A bad value leaves the flag as it was: lookup false and can true unless an earlier
            // value set them.
            if (!yesNo(value, lookup_))
                GWLogMsg(GWL_Warn, "RcCmd_SEARCH_MEDIA::HandleAck - Bad arg `%s' for LOOKUP", value.c_str());
        } else if (tag == kw_CAN && prev != kw_LOOKUP) {
            GWLogMsg(GWL_Warn, "RcCmd_SEARCH_MEDIA::HandleAck - `CAN' expected only in `LOOKUP' context");
        } else if (tag == kw_CAN) {
            if (!yesNo(value, can_))
                GWLogMsg(GWL_Warn, "RcCmd_SEARCH_MEDIA::HandleAck - Bad arg `%s' for LOOKUP CAN",
                         value.c_str());
        } else
            GWLogMsg(GWL_Warn, "RcCmd_SEARCH_MEDIA::HandleAck - impossible parameter %s", tag.c_str());
        prev = tag;
    }
    docallback_(r);
    return true;
}
