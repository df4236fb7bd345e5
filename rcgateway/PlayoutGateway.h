// PlayoutGateway: the client's view of one playout zone of a server, created by the Gateway for each
// zone the WHO reply names and destroyed with it.
// Only the constructor, the mirror's initial state with its getters, and the HandleUpdate entry point
// that CmdGateway routes zone updates to are here; the zone's requests, listener and update handling
// come later, and until then HandleUpdate handles nothing (returns false).
// Threads: created on the receive thread during the start-up exchange; no lock.
#pragma once

#include <ace/Time_Value.h>

#include <cstdint>
#include <string>

#include "RcEnums.h"

class Gateway;
class Packet;

class PlayoutGateway {
  public:
    // *gateway must outlive this zone.
    PlayoutGateway(Gateway* gateway, const std::string& name, int index);
    PlayoutGateway(const PlayoutGateway&) = delete;
    PlayoutGateway& operator=(const PlayoutGateway&) = delete;

    // An UPDATE for this zone (code and values as the UPDATE parser delivers them).
    bool HandleUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
                      intptr_t v6);

    // The zone's name, the destination id of its requests.
    std::string GetDest() const { return name_; }
    int index() const { return index_; }
    bool get_position(int& msecs, ACE_Time_Value& when) const;
    int get_play_state() const { return playState_; }
    bool get_random() const { return random_; }
    bool get_repeat() const { return repeat_; }
    void get_level(int& level, int& balance, bool& mute) const;
    bool get_fixed() const { return fixed_; }
    void get_source(int& type, std::string& source) const;

    Gateway* gateway() const { return gateway_; }

  private:
    Gateway* gateway_;
    std::string name_;
    int index_;
    int sourceType_ = MST_NONE;
    std::string sourceSpec_;
    int playState_ = PRS_Unset;
    bool random_ = false;
    bool repeat_ = false;
    int level_ = 100;
    int balance_ = 0;
    bool mute_ = false;
    bool fixed_ = true;
    int positionMs_ = 0;
    ACE_Time_Value positionTime_ = ACE_Time_Value::zero;
};
