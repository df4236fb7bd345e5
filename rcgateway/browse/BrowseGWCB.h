// BrowseGWCB: the listener of a BrowseGateway and of its browse caches. Every operation has an
// empty default; the embedder overrides what it uses. The result operations take the command id and
// a copy of the GWCmdResult first. Vectors and texts passed by reference or pointer belong to the
// library and are valid only during the call. Listeners are never deleted through this interface.
// Called on the connection's receive thread (client-side lists also call slots 24-25 on the
// caller's thread, inside the call that moved them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BrowseItem.h"
#include "GWCmdResult.h"
#include "RcHMS.h"
#include "TrackDBUpdate.h"

class BrowseGWCB {
  public:
    virtual void BGCB_ack_trackdb_updates(int /*cmdId*/, GWCmdResult /*result*/) {}
    virtual void BGCB_ack_cache_updates(int /*cmdId*/, GWCmdResult /*result*/) {}
    virtual void BGCB_ack_delete(int /*cmdId*/, GWCmdResult /*result*/) {}
    virtual void BGCB_ack_alter(int /*cmdId*/, GWCmdResult /*result*/) {}
    virtual void BGCB_ack_delete_playlist(int /*cmdId*/, GWCmdResult /*result*/) {}
    virtual void BGCB_ack_alter_playlist(int /*cmdId*/, GWCmdResult /*result*/) {}
    virtual void BGCB_ack_preset_set(int /*cmdId*/, GWCmdResult /*result*/, uint32_t /*total*/,
                                     const std::string& /*name*/) {}
    virtual void BGCB_ack_preset_clear(int /*cmdId*/, GWCmdResult /*result*/) {}
    virtual void BGCB_ack_alter_preset(int /*cmdId*/, GWCmdResult /*result*/) {}
    virtual void BGCB_ack_reset_trackdb(int /*cmdId*/, GWCmdResult /*result*/) {}
    virtual void BGCB_ack_status_free(int /*cmdId*/, GWCmdResult /*result*/, uint32_t /*free*/,
                                      uint32_t /*max*/) {}
    virtual void BGCB_ack_status_free_id(int /*cmdId*/, GWCmdResult /*result*/, RcHMS /*length*/,
                                         bool /*full*/) {}
    // Slots 12-16: count is the number of entries the synchronisation reported.
    virtual void BGCB_ack_list_media(int /*cmdId*/, GWCmdResult /*result*/, uint32_t /*count*/,
                                     std::vector<BrowseItem>& /*entries*/) {}
    virtual void BGCB_ack_list_playlist(int /*cmdId*/, GWCmdResult /*result*/, uint32_t /*count*/,
                                        std::vector<BrowseItem>& /*entries*/) {}
    virtual void BGCB_ack_list_preset(int /*cmdId*/, GWCmdResult /*result*/, uint32_t /*count*/,
                                      std::vector<BrowseItem>& /*entries*/) {}
    virtual void BGCB_ack_list_artist(int /*cmdId*/, GWCmdResult /*result*/, uint32_t /*count*/,
                                      std::vector<BrowseItem>& /*entries*/) {}
    virtual void BGCB_ack_list_genre(int /*cmdId*/, GWCmdResult /*result*/, uint32_t /*count*/,
                                     std::vector<BrowseItem>& /*entries*/) {}
    virtual void BGCB_ack_media_tracks(int /*cmdId*/, GWCmdResult /*result*/, bool /*eof*/,
                                       std::vector<BrowseItem>* /*entries*/) {}
    virtual void BGCB_ack_media(int /*cmdId*/, GWCmdResult /*result*/, const BrowseItem& /*album*/,
                                const std::string& /*type*/, uint32_t /*total*/,
                                const std::string& /*source*/, const RcHMS& /*length*/, bool /*lookup*/,
                                bool /*can*/) {}
    virtual void BGCB_ack_track(int /*cmdId*/, GWCmdResult /*result*/, const BrowseItem& /*track*/,
                                const std::string& /*artist*/, const std::string& /*type*/,
                                const RcHMS& /*length*/, int /*compr*/, bool /*full*/,
                                const BrowseItem& /*album*/, const RcHMS& /*albumLength*/,
                                uint32_t /*total*/) {}
    virtual void BGCB_trackdb_update(const TrackDBUpdate& /*update*/) {}
    virtual void BGCB_playlistdb_update() {}
    virtual void BGCB_ack_iter(int /*cmdId*/, int /*op*/, int /*outcome*/, const GWCmdResult& /*result*/) {}
    virtual void BGCB_ack_list_range(uint32_t /*cmdId*/, std::vector<BrowseItem>* /*entries*/,
                                     const GWCmdResult& /*result*/) {}
    virtual void BGCB_list_changed(uint32_t /*cacheId*/) {}
    virtual void BGCB_current_changed(uint32_t /*cacheId*/) {}
    virtual void BGCB_cache_updated(uint32_t /*cacheId*/) {}

  protected:
    ~BrowseGWCB() = default;
};
