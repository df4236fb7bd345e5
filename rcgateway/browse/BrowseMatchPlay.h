// BrowseMatchPlay: counts the tracks of one artist or genre (SEARCH COUNT TRACKDB ... SAVE) and
// commits them as a temporary playlist (SEARCH COMMIT) so that a playout zone can play it; its
// creator's completion then decides what to play. Reference counted: each of its two commands
// holds a reference, so it lives until the last of them is released; it holds an optional owner
// and owns its callback.
// Threads: count runs on the creator's thread; the replies and the completion on the receive
// thread. No lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CallBackAdaptorArg2.h"
#include "GWCmdResult.h"
#include "GW_rctr.h"
#include "SearchCountCB.h"

class GatewayBase;
class PlayoutGateway;
class RcCmd_SEARCH_COMMIT;

class BrowseMatchPlay : public SearchCountCB, public GW_rctr {
  public:
    typedef CallBackAdaptorArg2<BrowseMatchPlay*, GWCmdResult&> Callback;

    // category: "ARTIST" or "GENRE"; match: the artist's or genre's name. An empty name commits as
    // four 0xFF bytes, "Temp " and the zone's name without its first character.
    // *gateway and *zone must outlive the match-play; owner may be null.
    BrowseMatchPlay(GatewayBase* gateway, PlayoutGateway* zone, const std::string& match,
                    const std::string& category, const std::string& name, GW_rctr* owner);

    // Takes ownership of cb. Set it (and the flag and value) before count.
    void setCallback(Callback* cb) { callback_.reset(cb); }
    void setFlag(uint8_t flag) { flag_ = flag; }
    void setValue(uint32_t value) { value_ = value; }
    // Sends the count; false when it could not be sent, or nothing was sent (no zone). A match-play
    // that holds no other reference may be gone when this returns.
    bool count();

    uint8_t flag() const { return flag_; }
    uint32_t value() const { return value_; }
    PlayoutGateway* zone() const { return zone_; }
    const std::string& name() const { return name_; }
    int tag() const { return tag_; }
    uint32_t trackCount() const { return count_; }
    uint32_t listId() const { return listId_; }
    const std::string& match() const { return match_; }
    const std::string& category() const { return category_; }

    void ack_SEARCH_COUNT(RcCmd_SEARCH_COUNT* cmd, GWCmdResult& r) override;
    void ack_SEARCH_COMMIT(RcCmd_SEARCH_COMMIT* cmd, GWCmdResult& r);

  private:
    void complete_(GWCmdResult& r);

    std::unique_ptr<Callback> callback_;  // null until the creator sets it
    uint8_t flag_ = 0;                    // kept for the creator (the browse gateway: stop first)
    uint32_t value_ = 0;                  // kept for the creator
    PlayoutGateway* zone_;
    std::string name_;  // the playlist name to commit
    int tag_ = 0;
    uint32_t count_ = 0;
    uint32_t listId_ = 0;  // the committed playlist
    GatewayBase* gateway_;
    std::string match_;
    std::string category_;
    GW_refct owner_;
};
