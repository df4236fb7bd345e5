/*
 * Keeps a drive's gateway and number; HandleUpdate handles nothing, and get_user always reports
 * success with the stored user and drive state.
 */
#include "RecordGateway.h"

RecordGateway::RecordGateway(Gateway* gateway, int drive) : gateway_(gateway), drive_(drive) {}

bool RecordGateway::HandleUpdate(Packet&, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
    return false;
}

bool RecordGateway::get_user(GWDest& user, int& driveState) const {
    user = user_;
    driveState = driveState_;
    return true;
}
