/*
 * Builds a SELECT ID request whose container word is chosen from the id's top byte, with an
 * optional track and PLAY. The reply's tagged values are then read into the getters before the
 * callback fires.
 */
#include "RcCmd_SELECT_ID.h"

#include "GWLog.h"
#include "ParamHelpers.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_SELECT_ID::RcCmd_SELECT_ID(const std::string& dest, uint32_t id, bool play, int trackInSet,
                                 GW_rctr* owner)
    : RcCmdOwnerCB(kw_SELECT, dest, owner), dest_(dest) {
    Packet& p = getPacket();
    if (trackInSet != 0) {
        // The top byte picks the word: 0x05 adds SPLIST and 0x06 adds MEDIA, so 0x05000012 >> 24
        // is 5, giving SPLIST. Any other byte is logged, and the request still goes out without a
        // container word.
        switch (id >> 24) {
            case 0x05:
                p.AddParam(kw_SPLIST, "");
                break;
            case 0x06:
                p.AddParam(kw_MEDIA, "");
                break;
            default:
                GWLogMsg(GWL_Warn, "PlayoutGateway : select_id : Bad id %u for non-zero (%u) track_in_set",
                         id, static_cast<unsigned>(trackInSet));
        }
    }
    p.AddParam(kw_ID, std::to_string(id));
    // TRACK NUM n follows the ID only when a track within the container is asked for.
    if (trackInSet != 0) {
        p.AddParam(kw_TRACK, "");
        p.AddParam(kw_NUM, trackInSet);
    }
    if (play) p.AddParam(kw_PLAY, "");
}

bool RcCmd_SELECT_ID::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    // A reply not led by ID is rejected without a callback. Otherwise the tagged values from index
    // 2 on fill the fields.
    if (ack.GetParamTag(2) != kw_ID) return false;
    readTagged(ack, 2,
               {{kw_ID, &id_},
                {kw_NUM, &num_},
                {kw_ORIG, &orig_},
                {kw_TOTAL, &total_},
                {kw_LEN, &length_},
                {kw_TYPE, &type_}},
               "RcCmd_SELECT_ID::HandleAck_OK - impossible parameter %s argument %s");
    docallback_(r);
    return true;
}
