/*
 * Builds one zone's mirror from its gateway, name and index, and copies mirrored values out
 * through output parameters; HandleUpdate handles no update.
 */
#include "PlayoutGateway.h"

PlayoutGateway::PlayoutGateway(Gateway* gateway, const std::string& name, int index)
    : gateway_(gateway), name_(name), index_(index) {}

bool PlayoutGateway::HandleUpdate(Packet&, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
    return false;
}

// Returns true in every case; with only the initial state this gives 0 ms at ACE's zero time.
bool PlayoutGateway::get_position(int& msecs, ACE_Time_Value& when) const {
    msecs = positionMs_;
    when = positionTime_;
    return true;
}

void PlayoutGateway::get_level(int& level, int& balance, bool& mute) const {
    level = level_;
    balance = balance_;
    mute = mute_;
}

void PlayoutGateway::get_source(int& type, std::string& source) const {
    type = sourceType_;
    source = sourceSpec_;
}
