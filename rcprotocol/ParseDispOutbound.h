// The parsers' outbound interface: one function per handler operation, called by the parser of its
// command word with the values it worked out; 1 when the operation handled the packet, else 0. The
// record is the one being parsed. The client library's dispatch bridge implements these functions
// (it reaches the handler and packet of the dispatch in progress on the calling thread).
// Threads: reentrant; the handler reached is per thread.
#pragma once

#include <cstdint>

// One field change of an ALTER request; a list of them ends with a change whose field is 0.
struct PktAlterChange {
    int field;         // 1 NAME, 2 ARTIST, 4 GENRE; 0 ends the list
    const char* text;  // the new text, inside the packet's record
};

struct PacketData;

int ParseDispTrampoline_DoVersion(const PacketData* record, int a, int b, int c);
int ParseDispTrampoline_DoPing(const PacketData* record, int reset);
int ParseDispTrampoline_DoRS232(const PacketData* record, int mode, int baud, int bits, int start, int stop,
                                int parity);
int ParseDispTrampoline_DoWho(const PacketData* record, int which);
int ParseDispTrampoline_DoBroadcast(const PacketData* record);
int ParseDispTrampoline_DoAlert(const PacketData* record);
int ParseDispTrampoline_DoPlay(const PacketData* record, int form, int a, int b);
int ParseDispTrampoline_DoStop(const PacketData* record, int kind, int count);
int ParseDispTrampoline_DoPause(const PacketData* record);
int ParseDispTrampoline_DoSelect(const PacketData* record, int source, const char* info, int p3, int p4,
                                 int p5, int p6, int p7, int p8, int p9, int p10, int p11);
int ParseDispTrampoline_DoStatus(const PacketData* record, int code, int b, int c, int d);
int ParseDispTrampoline_DoSearch(const PacketData* record, int q1, int q2, int q3, const char* text4, int q5,
                                 const char* text6, int q7);
int ParseDispTrampoline_DoPreset(const PacketData* record, int action, int id, int kind, int number,
                                 const char* text, int named, const char* name);
int ParseDispTrampoline_DoOnline(const PacketData* record, int code);
int ParseDispTrampoline_DoRecord(const PacketData* record, int operation, int drive, int compression,
                                 int from, int to);
int ParseDispTrampoline_DoTempINR(const PacketData* record, int on, const char* text);
int ParseDispTrampoline_DoDelete(const PacketData* record, int kind, int id, int withTracks);
int ParseDispTrampoline_DoAlter(const PacketData* record, int kind, int id, int replace,
                                const PktAlterChange* changes);
int ParseDispTrampoline_DoConfig(const PacketData* record, int kind, int from, int count, const char* text1,
                                 const char* text2, const char* text3);
int ParseDispTrampoline_DoComms(const PacketData* record, int kind, int b, int c, const char* text1,
                                const char* text2, const char* text3);
int ParseDispTrampoline_DoLookup(const PacketData* record, int kind, int mode, int id, int items);
int ParseDispTrampoline_DoUpdate(const PacketData* record, int code, intptr_t u1, intptr_t u2, intptr_t u3,
                                 intptr_t u4, intptr_t u5, intptr_t u6);
int ParseDispTrampoline_DoAck(const PacketData* record, int kind, int number);

// Calls nothing and returns 0: a RESET is never handled.
int ParseDispIgnore(const PacketData* record, ...);
