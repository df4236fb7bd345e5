// CmdGateway: the command dispatcher of one server connection and its one packet handler. It hands
// out command ids and sequence characters, stamps and sends command packets through the connection,
// matches each ACK to its command by sequence character, and hands the UPDATE packets addressed to its
// Gateway and every BROADCAST to that Gateway, which routes them on (GatewayBase::RouteUpdate and
// relayBroadcast). Owned by the Gateway; owns the commands registered in its table.
// Threads: SendPkt and nextCmdId run on any thread; HandleAck, HandleUpdate and HandleBroadcast on
// the connection's receive thread. The table (with the character being acknowledged and the alphabet
// position) and the id counter each have their own mutex; neither is held while an acknowledgement
// handler runs, while a command is released after its final acknowledgement, or while a packet is
// encoded and sent, and the two are never held together. setConnection and clearConnection run only
// while no packet is being dispatched.
#pragma once

#include <ace/Thread_Mutex.h>

#include <cstdint>
#include <map>
#include <string>

#include "PktCmdHandler.h"

class GatewayBase;
class Packet;
class RcCmd;
class RcConnection;

class CmdGateway : public PktCmdHandler {
  public:
    // The number of sequence characters: A-Z, a-z, 0-9, used cyclically.
    static constexpr int kNumSeqChars = 62;

    // *owner must outlive this dispatcher; its name is the source id of every packet sent.
    explicit CmdGateway(GatewayBase* owner);
    // Detaches from the connection, releasing every registered command.
    ~CmdGateway() override;
    CmdGateway(const CmdGateway&) = delete;
    CmdGateway& operator=(const CmdGateway&) = delete;

    // Releases every registered command, restarts the sequence alphabet at 'A', then sends through
    // *connection, resets its packet framing and registers as its handler. *connection must stay live
    // until clearConnection.
    void setConnection(RcConnection* connection);
    // False when detached; otherwise releases every registered command, unregisters and forgets the
    // connection, returning whether unregistering succeeded.
    bool clearConnection();
    RcConnection* getConnection() const { return rcconnection_; }

    // Checksum bytes of later packets: 0, 1 or 2; false (count unchanged) for anything else.
    bool SetNumChk(int n);
    // The next command id: 1, 2, ..., 0x7FFFFFFF, then 0, 1, ...
    int nextCmdId();
    // Registers cmd under a free sequence character, takes the table's reference on it, stamps and
    // sends its packet. False when the packet could not be sent (the command stays registered) or no
    // sequence character could be freed (the command is released unsent).
    bool SendPkt(RcCmd* cmd);
    // Releases every registered command without a callback.
    void clear_ackhandlers();

    bool HandleAck(Packet& ack, int kind, int errorNumber);
    // An UPDATE for another destination id is ignored (true); any other goes to the owner's routing.
    bool HandleUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
                      intptr_t v6);
    bool HandleBroadcast(Packet& pkt);

    // Writes the Warn line "CmdGateway: CmdUnimpl <text>".
    void CmdUnimpl(const std::string& text) override;
    bool DoBroadcast(Packet& pkt) override;
    bool DoUpdate(Packet& pkt, int code, intptr_t u1, intptr_t u2, intptr_t u3, intptr_t u4, intptr_t u5,
                  intptr_t u6) override;
    bool DoAck(Packet& pkt, int kind, int number) override;

    // The number of commands registered now.
    int numRegistered();

  private:
    // REQUIRES: tableLock_ held.
    char nextSeqChar_();
    // Frees a slot for a new command; 0 when every character is held by a persistent command or the
    // one being acknowledged. REQUIRES: tableLock_ held.
    char takeFreeSlot_();

    std::map<char, RcCmd*> table_;          // registered commands by sequence character; null is free
    char acking_ = 0;                       // the character whose acknowledgement is being handled; 0 none
    GatewayBase* gateway_;                  // the owner; not owned
    ACE_Thread_Mutex tableLock_;            // guards table_, acking_, alphaPos_ and numChk_
    ACE_Thread_Mutex idLock_;               // guards nextId_
    int alphaPos_ = 0;                      // position in the sequence alphabet, 0 to 61
    int nextId_ = 1;                        // the next command id
    RcConnection* rcconnection_ = nullptr;  // where packets are sent; null when detached
    int numChk_ = 2;                        // checksum bytes written into outgoing packets
};
