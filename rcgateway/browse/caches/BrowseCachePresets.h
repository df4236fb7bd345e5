// BrowseCachePresets: the server-side cursor over the server's presets (list type PRESET, ids from
// 0x15000000); a delete clears the preset. Made by BrowseGateway::createPresets.
// Threads and lifetime: as BrowseCacheImpl.
#pragma once

#include "BrowseCacheAPL.h"

class RcCmd_PRESET_CLEAR;

class BrowseCachePresets : public BrowseCacheAPL {
  public:
    explicit BrowseCachePresets(GatewayBase* gw) : BrowseCacheAPL(gw) {}

    int getListType() override { return LT_PRESET; }
    uint32_t getIdBase() override { return PresetIdBase; }
    // Clears the preset with id (PRESET ID CLEAR); -1 unless BCI_Ready.
    int deleteItem(uint32_t id) override;

    void ack_PRESET_CLEAR(RcCmd_PRESET_CLEAR* cmd, GWCmdResult& r);
};
