// PktCmdHandler: the receiving end of the inbound command parsers. One virtual operation per command
// word, each taking the decoded Packet and the values its parser worked out; every Do operation returns
// true when the handler handled the packet. The defaults report "call to unimplemented <name>" through
// CmdUnimpl and return false.
// Threads: operations run on the thread that dispatches (the connection's receive thread); a handler
// locks whatever shared state it touches itself.
#pragma once

#include <cstdint>
#include <string>

#include "ParseDispOutbound.h"

class Packet;

class PktCmdHandler {
  public:
    // Receives "call to unimplemented " followed by the operation's name.
    virtual void CmdUnimpl(const std::string& text) = 0;
    virtual ~PktCmdHandler();

    virtual bool DoVersion(Packet& pkt, int a, int b, int c);
    virtual bool DoPing(Packet& pkt, int reset);
    virtual bool DoRS232(Packet& pkt, int mode, int baud, int bits, int start, int stop, int parity);
    virtual bool DoWho(Packet& pkt, int which);
    virtual bool DoBroadcast(Packet& pkt);
    virtual bool DoAlert(Packet& pkt);
    virtual bool DoPlay(Packet& pkt, int form, int a, int b);
    virtual bool DoStop(Packet& pkt, int kind, int count);
    virtual bool DoPause(Packet& pkt);
    virtual bool DoSelect(Packet& pkt, int source, const char* info, int p3, int p4, int p5, int p6, int p7,
                          int p8, int p9, int p10, int p11);
    virtual bool DoStatus(Packet& pkt, int code, int b, int c, int d);
    // text6 of a cache page at a position (q2 = 16 * marker + 1 with q5 = 2147483647) is the tag of the
    // parameter node after AT, that is the node itself.
    virtual bool DoSearch(Packet& pkt, int q1, int q2, int q3, const char* text4, int q5, const char* text6,
                          int q7);
    virtual bool DoPreset(Packet& pkt, int action, int id, int kind, int number, const char* text, int named,
                          const char* name);
    virtual bool DoOnline(Packet& pkt, int code);
    virtual bool DoRecord(Packet& pkt, int operation, int drive, int compression, int from, int to);
    virtual bool DoTempINR(Packet& pkt, int on, const char* text);
    virtual bool DoDelete(Packet& pkt, int kind, int id, int withTracks);
    // changes: the field changes in packet order, ended by one with field 0; valid during the call.
    virtual bool DoAlter(Packet& pkt, int kind, int id, int replace, const PktAlterChange* changes);
    virtual bool DoConfig(Packet& pkt, int kind, int from, int count, const char* text1, const char* text2,
                          const char* text3);
    virtual bool DoComms(Packet& pkt, int kind, int b, int c, const char* text1, const char* text2,
                         const char* text3);
    virtual bool DoLookup(Packet& pkt, int kind, int mode, int id, int items);
    // code: an UpdateCode; u4 to u6 carry numbers or pointers to texts inside the packet's record.
    virtual bool DoUpdate(Packet& pkt, int code, intptr_t u1, intptr_t u2, intptr_t u3, intptr_t u4,
                          intptr_t u5, intptr_t u6);
    virtual bool DoAck(Packet& pkt, int kind, int number);

  protected:
    // Reports "call to unimplemented <name>" and returns false.
    bool Unimplemented(const char* name);
};

// Offers packet to handler: runs the parser of its command word, which calls the matching operation.
// Returns true exactly when that operation returned true; false for an unknown word or a grammar error.
// *packet and *handler must stay live during the call.
bool DispatchPacket(Packet* packet, PktCmdHandler* handler);
