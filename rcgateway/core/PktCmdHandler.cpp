/*
 * Every default Do operation ignores its arguments and goes through Unimplemented, which reports
 * through the derived class's CmdUnimpl and returns false, so a handler overrides only the
 * commands it serves. DispatchPacket returns the operation's result, so a packet whose command is
 * left unimplemented counts as unhandled, and RcConnection logs it as failing high-level parsing.
 */
#include "PktCmdHandler.h"

#include <string>

// Virtual, so deleting a handler through a PktCmdHandler pointer runs the derived destructor.
PktCmdHandler::~PktCmdHandler() = default;

bool PktCmdHandler::Unimplemented(const char* name) {
    // Example: Unimplemented("DoPing") passes "call to unimplemented DoPing" to CmdUnimpl.
    CmdUnimpl(std::string("call to unimplemented ") + name);
    // DispatchPacket reports false as not handled.
    return false;
}

bool PktCmdHandler::DoVersion(Packet&, int, int, int) {
    return Unimplemented("DoVersion");
}
bool PktCmdHandler::DoPing(Packet&, int) {
    return Unimplemented("DoPing");
}
bool PktCmdHandler::DoRS232(Packet&, int, int, int, int, int, int) {
    return Unimplemented("DoRS232");
}
bool PktCmdHandler::DoWho(Packet&, int) {
    return Unimplemented("DoWho");
}
bool PktCmdHandler::DoBroadcast(Packet&) {
    return Unimplemented("DoBroadcast");
}
bool PktCmdHandler::DoAlert(Packet&) {
    return Unimplemented("DoAlert");
}
bool PktCmdHandler::DoPlay(Packet&, int, int, int) {
    return Unimplemented("DoPlay");
}
bool PktCmdHandler::DoStop(Packet&, int, int) {
    return Unimplemented("DoStop");
}
bool PktCmdHandler::DoPause(Packet&) {
    return Unimplemented("DoPause");
}
bool PktCmdHandler::DoSelect(Packet&, int, const char*, int, int, int, int, int, int, int, int, int) {
    return Unimplemented("DoSelect");
}
bool PktCmdHandler::DoStatus(Packet&, int, int, int, int) {
    return Unimplemented("DoStatus");
}
bool PktCmdHandler::DoSearch(Packet&, int, int, int, const char*, int, const char*, int) {
    return Unimplemented("DoSearch");
}
bool PktCmdHandler::DoPreset(Packet&, int, int, int, int, const char*, int, const char*) {
    return Unimplemented("DoPreset");
}
bool PktCmdHandler::DoOnline(Packet&, int) {
    return Unimplemented("DoOnline");
}
bool PktCmdHandler::DoRecord(Packet&, int, int, int, int, int) {
    return Unimplemented("DoRecord");
}
bool PktCmdHandler::DoTempINR(Packet&, int, const char*) {
    return Unimplemented("DoTempINR");
}
bool PktCmdHandler::DoDelete(Packet&, int, int, int) {
    return Unimplemented("DoDelete");
}
bool PktCmdHandler::DoAlter(Packet&, int, int, int, const PktAlterChange*) {
    return Unimplemented("DoAlter");
}
bool PktCmdHandler::DoConfig(Packet&, int, int, int, const char*, const char*, const char*) {
    return Unimplemented("DoConfig");
}
bool PktCmdHandler::DoComms(Packet&, int, int, int, const char*, const char*, const char*) {
    return Unimplemented("DoComms");
}
bool PktCmdHandler::DoLookup(Packet&, int, int, int, int) {
    return Unimplemented("DoLookup");
}
bool PktCmdHandler::DoUpdate(Packet&, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
    return Unimplemented("DoUpdate");
}
// Each default passes its own name, so the report names the operation the packet reached.
bool PktCmdHandler::DoAck(Packet&, int, int) {
    return Unimplemented("DoAck");
}
