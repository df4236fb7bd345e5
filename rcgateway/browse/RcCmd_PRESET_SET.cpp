/*
 * Builds a PRESET SET packet from the preset number, a source and an optional name, and reads the
 * preset's total and name back from the OK reply.
 */
#include "RcCmd_PRESET_SET.h"

#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_PRESET_SET::RcCmd_PRESET_SET(uint32_t preset, int source, uint32_t id, const std::string& text,
                                   bool withName, const std::string& name, GW_rctr* owner)
    : RcCmdOwnerCB(kw_PRESET, ServerDestId, owner), withName_(withName) {
    Packet& p = getPacket();
    p.AddParam(kw_ID, std::to_string(preset));
    p.AddParam(kw_SET, "");
    switch (source) {
        case 0:
            p.AddParam(kw_LIBRARY, "");
            break;
        case 1:
            p.AddParam(kw_ARTIST, text);
            break;
        case 2:
            p.AddParam(kw_GENRE, text);
            break;
        case 3:
            // The id of source 3 goes in a second ID parameter, after the preset's own.
            p.AddParam(kw_ID, std::to_string(id));
            break;
        default:
            break;
    }
    if (withName) p.AddParam(kw_NAME, name);
}

// Expects TOTAL as the second parameter and, only when a name was sent, NAME as the third; on a
// mismatch it returns false and the callback is not called.
bool RcCmd_PRESET_SET::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    bool ok = true;
    total_ = ack.GetParamU32IfTag(kw_TOTAL, 2, &ok);
    if (withName_) name_ = ack.GetParamValueIfTag(kw_NAME, 3, &ok);
    if (!ok) return false;
    docallback_(r);
    return true;
}
