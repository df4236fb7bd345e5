// Gateway's routing of the UPDATE packets that its dispatcher accepted (those addressed to it): by
// code to the zones, the online, record, browse and configuration gateways, or its own power
// handling. The log lines are the dispatcher's, whose HandleUpdate this routing completes.
#include "BrowseGateway.h"
#include "ConfigGateway.h"
#include "GWLog.h"
#include "Gateway.h"
#include "NetGateway.h"
#include "Packet.h"
#include "PlayoutGateway.h"
#include "RecordGateway.h"
#include "UpdateCodes.h"

// Picks one handler per update code and returns that handler's verdict; each path that finds no
// handler logs a warning and returns false. Codes are grouped by the gateway that owns them, so a
// new code must be added to one of these cases or it falls to the default warning.
bool Gateway::RouteUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                          intptr_t v5, intptr_t v6) {
    switch (code) {
        case UPD_MODE:
        case UPD_UNSET:
        case UPD_ERROR:
        case UPD_PLAY_FLAG:
        case UPD_UNDERRUN:
        case UPD_SOURCE:
        case UPD_PLAY_LEVELS:
            return RoutePlayUpdate_(pkt, code, v1, v2, v3, v4, v5, v6);
        case UPD_ONLINE:
        case UPD_LOOKUP:
        case UPD_LOOKUP_SERVICE:
            // The online and lookup codes need the online gateway; without one the update is
            // dropped and false is returned.
            if (NetGateway* ng = getNetGateway()) return ng->HandleUpdate(pkt, code, v1, v2, v3, v4, v5, v6);
            GWLogMsg(GWL_Warn, "CmdGateway::HandleUpdate - online update but no NG !");
            return false;
        case UPD_TRACKDB:
            return RouteTrackDBUpdate_(pkt, code, v1, v2, v3, v4, v5, v6);
        case UPD_CD_TRAY:
        case UPD_CD_MEDIA:
        case UPD_CD_RECORD:
        case UPD_CD_NONE:
        case UPD_CD_TYPE: {
            // For the CD codes v2 carries the drive number given to getRG; when no record gateway
            // answers for it, the warning shows numRG for comparison.
            int drive = static_cast<int>(v2);
            if (RecordGateway* rg = getRG(drive)) return rg->HandleUpdate(pkt, code, v1, v2, v3, v4, v5, v6);
            GWLogMsg(GWL_Warn, "CmdGateway::HandleUpdate - record update  with id %i but nRG %i", drive,
                     numRG());
            return false;
        }
        case UPD_PLAYLISTDB:
        case UPD_CACHE:
            if (BrowseGateway* bg = getBrowseGateway())
                return bg->HandleUpdate(pkt, code, v1, v2, v3, v4, v5, v6);
            GWLogMsg(GWL_Warn, "CmdGateway::HandleUpdate - cache/playlistdb update but no BGW !");
            return false;
        case UPD_CONFIG:
            if (ConfigGateway* cg = getConfigGateway())
                return cg->HandleUpdate(pkt, code, v1, v2, v3, v4, v5, v6);
            GWLogMsg(GWL_Warn, "CmdGateway::HandleUpdate - config update but no ConfigGW !");
            return false;
        case UPD_POWER:
            // Power updates are handled by this gateway itself rather than passed on.
            return HandlePowerUpdate(pkt, code, v1, v2, v3, v4, v5, v6);
        default:
            GWLogMsg(GWL_Warn, "CmdGateway::HandleUpdate called with unrecognized cmd %i ", code);
            return false;
    }
}

// Compares the packet's source id with each playout zone's name and gives the update to every zone
// whose name matches. The result is the last matching zone's verdict, or false when none matches.
bool Gateway::RoutePlayUpdate_(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                               intptr_t v5, intptr_t v6) {
    std::string source = pkt.GetSourceId();
    bool matched = false;
    bool result = false;
    for (int i = 0; i < numPOZ(); ++i) {
        if (getPOZName(i) != source) continue;
        matched = true;
        // The loop does not stop at the first match, so with duplicate zone names each zone sees
        // the update and an earlier zone's result is overwritten.
        result = getPOZ(i)->HandleUpdate(pkt, code, v1, v2, v3, v4, v5, v6);
    }
    if (!matched) {
        GWLogMsg(GWL_Warn, "CmdGateway::HandleUpdate - play update withSourceID %s but no matching POZ",
                 source.c_str());
    }
    return result;
}

bool Gateway::RouteTrackDBUpdate_(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                                  intptr_t v5, intptr_t v6) {
    // Every record gateway sees the update, and the last one's verdict decides whether the browse
    // gateway gets it; a server without CD drives passes it straight on.
    bool result = false;
    // Record gateways are numbered from 1 to numRG here: with two drives, getRG(1) and then
    // getRG(2) are called. getRG is dereferenced unchecked, so it must return a gateway for every
    // number in that range.
    for (int drive = 1; drive <= numRG(); ++drive) {
        result = getRG(drive)->HandleUpdate(pkt, code, v1, v2, v3, v4, v5, v6);
    }
    // With numRG 0 the result stays false but passOn is true, so the browse gateway's verdict
    // becomes the return value. With drives fitted and the last one returning false, the browse
    // gateway is skipped and false is returned.
    const bool passOn = result || numRG() == 0;
    BrowseGateway* bg = getBrowseGateway();
    // Without a browse gateway, the record gateways' result is returned unchanged.
    if (bg && passOn) result = bg->HandleUpdate(pkt, code, v1, v2, v3, v4, v5, v6);
    return result;
}
