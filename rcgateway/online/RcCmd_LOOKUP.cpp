/*
 * Builds the LOOKUP MEDIA request and reads the two session ids and their NEW marks from the
 * reply.
 */
#include "RcCmd_LOOKUP.h"

#include "EnumNames.h"
#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_LOOKUP::RcCmd_LOOKUP(uint32_t albumId, int itemKinds) : RcCmdTmplCB(kw_LOOKUP, ServerDestId) {
    Packet& p = getPacket();
    p.AddParam(kw_MEDIA, "");
    if (albumId != 0) p.AddParam(kw_ID, std::to_string(albumId));
    // itemKinds 3 sends FULL alone; otherwise one ITEM goes out per set bit, so 2 sends the
    // cover-art ITEM and 0 sends none.
    if (itemKinds == 3) {
        p.AddParam(kw_FULL, "");
        return;
    }
    for (int bit : {1, 2}) {
        if (itemKinds & bit) p.AddParam(kw_ITEM, EnumToName(RcEnumNames::LookupItemKinds, bit));
    }
}

bool RcCmd_LOOKUP::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    bool ok = true;
    lookupSession_ = ack.GetParamValueIfTags(kw_LOOKUP, kw_ID, 2, &ok);
    newLookup_ = ok && ack.GetParamTag(4) == kw_NEW;
    // A NEW at position 4 shifts the ONLINE ID pair from 4 to 5.
    const int online = newLookup_ ? 5 : 4;
    onlineSession_ = ack.GetParamValueIfTags(kw_ONLINE, kw_ID, online, &ok);
    newOnline_ = ok && ack.GetParamTag(online + 2) == kw_NEW;
    if (ok) docallback_(r);
    return ok;
}
