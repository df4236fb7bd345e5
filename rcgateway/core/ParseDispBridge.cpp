// The dispatch bridge: DispatchPacket keeps the handler and packet of the dispatch in progress in
// thread-local storage, and the parsers' outbound functions (ParseDispOutbound.h) call the
// handler's operation with the parser's values. Threads: per-thread state, so threads may dispatch
// at once.
#include "Packet.h"
#include "ParseCmd.h"
#include "ParseDispOutbound.h"
#include "PktCmdHandler.h"

namespace {

// The handler and packet of the dispatch in progress on this thread; both null between dispatches.
struct ParseDispPrivate {
    PktCmdHandler* handler = nullptr;
    Packet* packet = nullptr;
};

// thread_local gives each thread its own record of the dispatch in progress, so dispatches on
// different threads never see each other's handler or packet.
thread_local ParseDispPrivate tlsDispatch;

// Calls (handler->*op)(packet, values...) for the dispatch in progress; 1 when it returned true.
template <typename Op, typename... Values>
int Bridge(Op op, Values... values) {
    ParseDispPrivate& d = tlsDispatch;
    // With no dispatch in progress on this thread, such as a parser called without DispatchPacket,
    // the outbound call yields 0 and no handler runs.
    if (!d.handler || !d.packet) return 0;
    // The handler's bool becomes 1 or 0; DispatchPacket counts only a parser result of 1 as
    // handled.
    return (d.handler->*op)(*d.packet, values...) ? 1 : 0;
}

// Puts back the dispatch that was in progress when this one began, also when a handler throws.
class RestoreDispatch {
  public:
    // Copies the thread's current handler and packet (the nulls when no dispatch is in progress)
    // before DispatchPacket overwrites them.
    RestoreDispatch() : saved_(tlsDispatch) {}
    // Runs on every exit from DispatchPacket, whether it returns or a handler throws, so the
    // thread's record never outlives the call that set it.
    ~RestoreDispatch() { tlsDispatch = saved_; }
    RestoreDispatch(const RestoreDispatch&) = delete;
    RestoreDispatch& operator=(const RestoreDispatch&) = delete;

  private:
    ParseDispPrivate saved_;  // a handler may dispatch a packet of its own
};

}  // namespace

bool DispatchPacket(Packet* packet, PktCmdHandler* handler) {
    // Must come before the two stores so that it saves the outer state. Example: handler A, inside
    // DoPing, dispatches packet Q to handler B; when that inner call ends, tlsDispatch holds A and
    // the outer packet again, so A's later outbound calls still reach A.
    RestoreDispatch restore;
    tlsDispatch.handler = handler;
    tlsDispatch.packet = packet;
    // The parser reads the record and calls one trampoline below, which reaches the handler
    // through Bridge. Any parser result other than 1, including an unknown word or a grammar
    // error, gives false.
    return ParseDispatch(packet->Record()) == 1;
}

// Each trampoline ignores the parser's PacketData pointer and passes the values, in the parser's
// order, to the handler operation of the same name.
int ParseDispTrampoline_DoVersion(const PacketData*, int a, int b, int c) {
    return Bridge(&PktCmdHandler::DoVersion, a, b, c);
}
int ParseDispTrampoline_DoPing(const PacketData*, int reset) {
    return Bridge(&PktCmdHandler::DoPing, reset);
}
int ParseDispTrampoline_DoRS232(const PacketData*, int mode, int baud, int bits, int start, int stop,
                                int parity) {
    return Bridge(&PktCmdHandler::DoRS232, mode, baud, bits, start, stop, parity);
}
int ParseDispTrampoline_DoWho(const PacketData*, int which) {
    return Bridge(&PktCmdHandler::DoWho, which);
}
int ParseDispTrampoline_DoBroadcast(const PacketData*) {
    return Bridge(&PktCmdHandler::DoBroadcast);
}
int ParseDispTrampoline_DoAlert(const PacketData*) {
    return Bridge(&PktCmdHandler::DoAlert);
}
int ParseDispTrampoline_DoPlay(const PacketData*, int form, int a, int b) {
    return Bridge(&PktCmdHandler::DoPlay, form, a, b);
}
int ParseDispTrampoline_DoStop(const PacketData*, int kind, int count) {
    return Bridge(&PktCmdHandler::DoStop, kind, count);
}
int ParseDispTrampoline_DoPause(const PacketData*) {
    return Bridge(&PktCmdHandler::DoPause);
}
// The eleven values go through unchanged, and info is the same pointer the parser produced.
int ParseDispTrampoline_DoSelect(const PacketData*, int source, const char* info, int p3, int p4, int p5,
                                 int p6, int p7, int p8, int p9, int p10, int p11) {
    return Bridge(&PktCmdHandler::DoSelect, source, info, p3, p4, p5, p6, p7, p8, p9, p10, p11);
}
int ParseDispTrampoline_DoStatus(const PacketData*, int code, int b, int c, int d) {
    return Bridge(&PktCmdHandler::DoStatus, code, b, c, d);
}
int ParseDispTrampoline_DoSearch(const PacketData*, int q1, int q2, int q3, const char* text4, int q5,
                                 const char* text6, int q7) {
    return Bridge(&PktCmdHandler::DoSearch, q1, q2, q3, text4, q5, text6, q7);
}
int ParseDispTrampoline_DoPreset(const PacketData*, int action, int id, int kind, int number,
                                 const char* text, int named, const char* name) {
    return Bridge(&PktCmdHandler::DoPreset, action, id, kind, number, text, named, name);
}
int ParseDispTrampoline_DoOnline(const PacketData*, int code) {
    return Bridge(&PktCmdHandler::DoOnline, code);
}
int ParseDispTrampoline_DoRecord(const PacketData*, int operation, int drive, int compression, int from,
                                 int to) {
    return Bridge(&PktCmdHandler::DoRecord, operation, drive, compression, from, to);
}
int ParseDispTrampoline_DoTempINR(const PacketData*, int on, const char* text) {
    return Bridge(&PktCmdHandler::DoTempINR, on, text);
}
int ParseDispTrampoline_DoDelete(const PacketData*, int kind, int id, int withTracks) {
    return Bridge(&PktCmdHandler::DoDelete, kind, id, withTracks);
}
int ParseDispTrampoline_DoAlter(const PacketData*, int kind, int id, int replace,
                                const PktAlterChange* changes) {
    return Bridge(&PktCmdHandler::DoAlter, kind, id, replace, changes);
}
int ParseDispTrampoline_DoConfig(const PacketData*, int kind, int from, int count, const char* text1,
                                 const char* text2, const char* text3) {
    return Bridge(&PktCmdHandler::DoConfig, kind, from, count, text1, text2, text3);
}
int ParseDispTrampoline_DoComms(const PacketData*, int kind, int b, int c, const char* text1,
                                const char* text2, const char* text3) {
    return Bridge(&PktCmdHandler::DoComms, kind, b, c, text1, text2, text3);
}
int ParseDispTrampoline_DoLookup(const PacketData*, int kind, int mode, int id, int items) {
    return Bridge(&PktCmdHandler::DoLookup, kind, mode, id, items);
}
// The six intptr_t values are forwarded untouched; Bridge's pack deduces intptr_t, so they match
// DoUpdate's signature without a cast.
int ParseDispTrampoline_DoUpdate(const PacketData*, int code, intptr_t u1, intptr_t u2, intptr_t u3,
                                 intptr_t u4, intptr_t u5, intptr_t u6) {
    return Bridge(&PktCmdHandler::DoUpdate, code, u1, u2, u3, u4, u5, u6);
}
int ParseDispTrampoline_DoAck(const PacketData*, int kind, int number) {
    return Bridge(&PktCmdHandler::DoAck, kind, number);
}

// Variadic, so it can stand in for any parser callback; it runs no handler and returns 0, the same
// value Bridge gives for a handler's false.
int ParseDispIgnore(const PacketData*, ...) {
    return 0;
}
