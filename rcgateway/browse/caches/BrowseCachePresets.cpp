/*
 * Deletes from the preset cursor by sending a preset clear for the id through sendDelete_, then
 * reports the reply through deleteDone_.
 */
#include "BrowseCachePresets.h"

#include "RcCmd_PRESET_CLEAR.h"

int BrowseCachePresets::deleteItem(uint32_t id) {
    if (status_ != BCI_Ready || !gw_) return -1;
    auto* cmd = new RcCmd_PRESET_CLEAR(id, this);
    cmd->setCallback(MakeCallBack(this, &BrowseCachePresets::ack_PRESET_CLEAR));
    return sendDelete_(cmd);
}

void BrowseCachePresets::ack_PRESET_CLEAR(RcCmd_PRESET_CLEAR* cmd, GWCmdResult& r) {
    deleteDone_(cmd->id(), r, "BrowseCachePresets::ack_PRESET_CLEAR");
}
