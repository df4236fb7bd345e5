/*
 * Requests one drive's media details and fills the public fields from the OK reply before the
 * callback runs. The optional composite passed to the base gets a counted reference.
 */
#include "RcCmd_STATUS_CD_MEDIA.h"

#include "GWLog.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

namespace {
// Name and artist of a disc the server knows nothing about.
constexpr const char* kNotAvail = "Not Avail";
}  // namespace

RcCmd_STATUS_CD_MEDIA::RcCmd_STATUS_CD_MEDIA(int drive, GW_rctr* composite)
    : RcCmdOwnerCB<RcCmd_STATUS_CD_MEDIA>(kw_STATUS, ServerDestId, composite) {
    getPacket().AddParam(kw_CD, drive);
    getPacket().AddParam(kw_MEDIA, "");
}

bool RcCmd_STATUS_CD_MEDIA::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    if (ack.GetParamTag(2) != kw_CD || ack.GetParamTag(3) != kw_MEDIA) return false;
    // A reply without ID at parameter 4 still succeeds and calls back, leaving present false and
    // every detail field at its default.
    if (ack.GetParamTag(4) != kw_ID) {
        docallback_(result);
        return true;
    }
    present = true;
    mediaId = rcAtoU32(ack.GetParamValue(4));
    for (int i = 5; i <= ack.NumParams(); ++i) {
        std::string tag, value;
        ack.GetParam(i, &tag, &value);
        if (tag == kw_NONE) {
            // NONE puts the placeholder text in both name and artist; parameters are read in
            // order, so a later NAME or ARTIST in the same reply overwrites it.
            name = artist = kNotAvail;
        } else if (tag == kw_NAME) {
            name = value;
        } else if (tag == kw_ARTIST) {
            artist = value;
        } else if (tag == kw_GENRE) {
            genre = value;
        } else if (tag == kw_LOOKUP) {
            // Any value other than the YES word, including an empty one, counts as not looked up.
            lookedUp = value == val_YES;
        } else {
            GWLogMsg(GWL_Warn, "RcCmd_STATUS_CD_MEDIA::HandleAck_OK  - unexpected Param %s", tag.c_str());
        }
    }
    docallback_(result);
    return true;
}
