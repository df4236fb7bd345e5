/*
 * Builds the start-up and power status commands and parses their OK answers. Each HandleAck_OK
 * checks the tag of parameter 2 and returns false without a callback when it is unexpected.
 * Otherwise it reads the values into public fields and calls back, so the Gateway's ack reads them
 * from the command.
 */
#include "GatewayCmds.h"

#include "GWLog.h"
#include "Gateway.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_WHO_DEST::RcCmd_WHO_DEST(Gateway* gateway) : RcCmdTmpl(kw_WHO, ServerDestId), gateway_(gateway) {
    packet_.AddParam(kw_DESTINATION, "");
}

void RcCmd_WHO_DEST::docallback_(GWCmdResult& result) {
    gateway_->ACK_WHO(this, result);
}

bool RcCmd_WHO_DEST::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    if (ack.GetParamTag(2) != kw_DESTINATION) return false;
    // Every DESTINATION from parameter 2 on is read. The server's own id sets haveServer instead
    // of joining dests, and other tags are warned about and skipped.
    for (int i = 2; i <= ack.NumParams(); ++i) {
        std::string tag, value;
        ack.GetParam(i, &tag, &value);
        if (tag == kw_DESTINATION) {
            if (value == ServerDestId) {
                haveServer = true;
            } else {
                dests.push_back(value);
            }
        } else {
            GWLogMsg(GWL_Warn, "RcCmd_WHO_DEST::HandleAck_OK unexpected parameter %s", tag.c_str());
        }
    }
    docallback_(result);
    return true;
}

RcCmd_STATUS_DRIVES::RcCmd_STATUS_DRIVES(Gateway* gateway)
    : RcCmdTmpl(kw_STATUS, ServerDestId), gateway_(gateway) {
    packet_.AddParam(kw_DRIVES, "");
}

void RcCmd_STATUS_DRIVES::docallback_(GWCmdResult& result) {
    gateway_->ACK_STATUS_DRIVES(this, result);
}

bool RcCmd_STATUS_DRIVES::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    std::string first = ack.GetParamTag(2);
    if (first != kw_DRIVES && first != kw_CD) return false;
    // Either DRIVES or CD may lead, and the value of CD is the count; with several CD parameters
    // the last one wins. Example: DRIVES then CD 2 gives numDrives 2.
    for (int i = 2; i <= ack.NumParams(); ++i) {
        std::string tag, value;
        ack.GetParam(i, &tag, &value);
        if (tag == kw_CD) {
            numDrives = rcAtoi(value);
        } else if (tag != kw_DRIVES) {
            GWLogMsg(GWL_Warn, "RcCmd_STATUS_DRIVES: unexpected parameter %s", tag.c_str());
        }
    }
    docallback_(result);
    return true;
}

RcCmd_GetPowerMode::RcCmd_GetPowerMode() : RcCmdTmplCB<RcCmd_GetPowerMode>(kw_STATUS, ServerDestId) {
    packet_.AddParam(kw_POWER, "");
    packet_.AddParam(kw_MODE, "");
}

bool RcCmd_GetPowerMode::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    bool wellFormed = ack.GetParamTag(2) == kw_POWER && ack.GetParamTag(3) == kw_MODE;
    std::string value = ack.GetParamValue(3);
    // RUN gives 1, STANDBY gives 2 and any other value gives 3.
    mode = value == "RUN" ? 1 : value == "STANDBY" ? 2 : 3;
    if (!wellFormed) return false;
    docallback_(result);
    return true;
}

RcCmd_VERSION::RcCmd_VERSION() : RcCmdTmplCB<RcCmd_VERSION>(kw_VERSION, ServerDestId) {
    packet_.AddParam(kw_SUPPORT, "");
}

bool RcCmd_VERSION::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    if (ack.GetParamTag(2) != kw_SUPPORT) return false;
    version = RcVersion(ack.GetParamValue(2));
    docallback_(result);
    return true;
}
