/*
 * Builds an ALTER packet of the kind, then ID, then only the non-empty name, artist and genre, and
 * hands any OK reply to the callback without reading it.
 */
#include "RcCmd_ALTER_ID.h"

#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_ALTER_ID::RcCmd_ALTER_ID(uint32_t id, const std::string& kind, const std::string& name,
                               const std::string& artist, const std::string& genre)
    : RcCmdOwnerCB(kw_ALTER, ServerDestId, nullptr) {
    Packet& p = getPacket();
    p.AddParam(kind, "");
    p.AddParam(kw_ID, std::to_string(id));
    if (!name.empty()) p.AddParam(kw_NAME, name);
    if (!artist.empty()) p.AddParam(kw_ARTIST, artist);
    if (!genre.empty()) p.AddParam(kw_GENRE, genre);
}

bool RcCmd_ALTER_ID::HandleAck_OK(Packet&, GWCmdResult& r) {
    docallback_(r);
    return true;
}
