#include "CmdGateway.h"

#include <ace/Guard_T.h>

#include "GWLog.h"
#include "GatewayBase.h"
#include "Packet.h"
#include "RcCmd.h"
#include "RcConnection.h"
#include "RcKeywords.h"

using namespace RcKeywords;

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
static_assert(sizeof kAlphabet - 1 == CmdGateway::kNumSeqChars, "sequence alphabet");

typedef ACE_Guard<ACE_Thread_Mutex> Guard;

// Clears the character being acknowledged when the handling ends, however it ends: a handler that
// throws must not leave its character protected from reuse for good.
class AckingGuard {
  public:
    AckingGuard(ACE_Thread_Mutex& lock, char& acking) : lock_(lock), acking_(acking) {}
    ~AckingGuard() {
        Guard guard(lock_);
        acking_ = 0;
    }
    AckingGuard(const AckingGuard&) = delete;
    AckingGuard& operator=(const AckingGuard&) = delete;

  private:
    ACE_Thread_Mutex& lock_;
    char& acking_;
};
}  // namespace

CmdGateway::CmdGateway(GatewayBase* owner) : gateway_(owner) {}

CmdGateway::~CmdGateway() {
    clearConnection();
    clear_ackhandlers();
}

void CmdGateway::setConnection(RcConnection* connection) {
    clear_ackhandlers();
    {
        // The table is empty now: a new connection's commands get 'A' to '9' from the start.
        Guard guard(tableLock_);
        alphaPos_ = 0;
    }
    rcconnection_ = connection;
    if (!rcconnection_) return;
    rcconnection_->ResetReceive();  // what an earlier stream left half read is no packet of this one
    rcconnection_->AddPktHandler(this);
}

bool CmdGateway::clearConnection() {
    if (!rcconnection_) return false;
    clear_ackhandlers();
    bool removed = rcconnection_->RemovePktHandler(this);
    rcconnection_ = nullptr;
    return removed;
}

bool CmdGateway::SetNumChk(int n) {
    if (n < 0 || n > 2) return false;
    Guard guard(tableLock_);
    numChk_ = n;
    return true;
}

int CmdGateway::nextCmdId() {
    Guard guard(idLock_);
    int result = nextId_;
    nextId_ = result >= 0x7FFFFFFF ? 0 : result + 1;
    return result;
}

char CmdGateway::nextSeqChar_() {
    char c = kAlphabet[alphaPos_];
    alphaPos_ = (alphaPos_ + 1) % kNumSeqChars;
    return c;
}

char CmdGateway::takeFreeSlot_() {
    // Every character is tried at most once, so a table held entirely by persistent commands and
    // the one being acknowledged ends the search instead of spinning under the lock.
    for (int tried = 0; tried < kNumSeqChars; ++tried) {
        char c = nextSeqChar_();
        auto it = table_.find(c);
        if (it == table_.end() || it->second == nullptr) return c;
        RcCmd* held = it->second;
        if (held->isPersistent()) {
            GWLogMsg(GWL_Warn, "CmdGateway::SendPkt - not removing unhandled persistent command %c", c);
        } else if (c == acking_) {
            GWLogMsg(GWL_Warn, "CmdGateway::SendPkt - not removing command in progres %c", c);
        } else {
            GWLogMsg(GWL_Warn, "CmdGateway::SendPkt - removing unhandled command %c", c);
            it->second = nullptr;
            held->Release();
            return c;
        }
    }
    return 0;
}

bool CmdGateway::SendPkt(RcCmd* cmd) {
    // One reference for the table, one held by this call while the packet is encoded and sent: a
    // stale acknowledgement for a reused character could otherwise finish and free the command
    // before it has gone out.
    cmd->refct += 2;
    char c;
    {
        Guard guard(tableLock_);
        c = takeFreeSlot_();
        if (c != 0) {
            Packet& pkt = cmd->getPacket();
            pkt.SetSourceId(gateway_->getName());
            pkt.SetOutSeqChar(c);
            pkt.SetNumChk(static_cast<uint32_t>(numChk_));
            table_[c] = cmd;
        }
    }
    if (c == 0) {
        GWLogMsg(GWL_Warn, "CmdGateway::SendPkt - packet failed, no free sequence character");
        cmd->Release();
        cmd->Release();
        return false;
    }
    bool sent = false;
    std::string text;
    if (!rcconnection_) {
        GWLogMsg(GWL_Warn, "CmdGateway::SendPkt - no rcconnection_ !");
    } else if (!cmd->getPacket().Encode(text, true)) {
        GWLogMsg(GWL_Warn, "CmdGateway::SendPkt - packet failed to encode");
    } else {
        sent = rcconnection_->send(text);
        if (!sent) GWLogMsg(GWL_Warn, "CmdGateway::SendPkt - packet failed to transmit");
    }
    cmd->Release();
    return sent;
}

void CmdGateway::clear_ackhandlers() {
    Guard guard(tableLock_);
    for (int i = 0; i < kNumSeqChars; ++i) {
        char c = nextSeqChar_();
        auto it = table_.find(c);
        if (it == table_.end() || it->second == nullptr) continue;
        GWLogMsg(GWL_Warn, "CmdGateway::clear_ackhandlers - removing unhandled command");
        RcCmd* held = it->second;
        it->second = nullptr;
        held->Release();
    }
    // The walk above ends where it began; the position ends one step further on.
    nextSeqChar_();
}

int CmdGateway::numRegistered() {
    Guard guard(tableLock_);
    int n = 0;
    for (const auto& entry : table_) n += entry.second != nullptr;
    return n;
}

bool CmdGateway::HandleAck(Packet& ack, int kind, int errorNumber) {
    std::string dest = ack.GetDestId();
    GWLogMsg(GWL_Debug, "CmdGateway::HandleAck - received packet destination %s cmd %i error %i",
             dest.c_str(), kind, errorNumber);
    std::string name = gateway_->getName();
    if (dest != name) {
        GWLogMsg(GWL_Debug, "CmdGateway::HandleAck - ignoring packet destination %s SourceID %s",
                 dest.c_str(), name.c_str());
        return true;
    }
    char c = ack.GetInSeqChar();
    if (kind == 2) GWLogMsg(GWL_Warn, "CmdGateway::HandleAck - <ERROR> %s", ack.GetParamValue(2).c_str());
    if (kind == 3) GWLogMsg(GWL_Warn, "CmdGateway::HandleAck - <WARNING> %s", ack.GetParamValue(2).c_str());

    RcCmd* cmd = nullptr;
    {
        Guard guard(tableLock_);
        auto it = table_.find(c);
        if (it == table_.end() || it->second == nullptr) {
            GWLogMsg(GWL_Warn, "CmdGateway::HandleAck - no handler for ACK seq char %c", c);
            return false;
        }
        cmd = it->second;
        acking_ = c;
    }
    AckingGuard clearAcking(tableLock_, acking_);
    bool handled = cmd->HandleAck(ack, kind, errorNumber);
    if (!handled) GWLogMsg(GWL_Warn, "CmdGateway::HandleAck - handler failed for ACK seq char %c", c);

    bool finished = false;
    {
        Guard guard(tableLock_);
        if (!cmd->isPending()) {
            table_[c] = nullptr;
            finished = true;
        }
    }
    if (finished) cmd->Release();
    return handled;
}

bool CmdGateway::HandleUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                              intptr_t v5, intptr_t v6) {
    std::string dest = pkt.GetDestId();
    std::string name = gateway_->getName();
    if (dest != name) {
        GWLogMsg(GWL_Debug, "CmdGateway::HandleUpdate - ignoring packet destination %s SourceID %s",
                 dest.c_str(), name.c_str());
        return true;
    }
    return gateway_->RouteUpdate(pkt, code, v1, v2, v3, v4, v5, v6);
}

namespace {
// The value of parameter i when it carries tag; otherwise warns and gives an empty text.
std::string broadcastField(Packet& pkt, int i, const char* tag, const char* name) {
    if (pkt.GetParamTag(i) == tag) return pkt.GetParamValue(i);
    GWLogMsg(GWL_Warn, "CmdGateway: HandleBroadcast failed to parse %s", name);
    return std::string();
}
}  // namespace

bool CmdGateway::HandleBroadcast(Packet& pkt) {
    std::string message = broadcastField(pkt, 1, kw_MESSAGE, "MESSAGE");
    std::string type = broadcastField(pkt, 2, kw_TYPE, "TYPE");
    std::string detail = broadcastField(pkt, 3, kw_DETAIL, "DETAIL");
    GWLogMsg(GWL_Debug, "CmdGateway: HandleBroadcast Message %s Type %s Detail %s", message.c_str(),
             type.c_str(), detail.c_str());
    gateway_->relayBroadcast(message, type, detail);
    return true;
}

void CmdGateway::CmdUnimpl(const std::string& text) {
    GWLogMsg(GWL_Warn, "CmdGateway: CmdUnimpl %s", text.c_str());
}

bool CmdGateway::DoBroadcast(Packet& pkt) {
    return HandleBroadcast(pkt);
}

bool CmdGateway::DoUpdate(Packet& pkt, int code, intptr_t u1, intptr_t u2, intptr_t u3, intptr_t u4,
                          intptr_t u5, intptr_t u6) {
    return HandleUpdate(pkt, code, u1, u2, u3, u4, u5, u6);
}

bool CmdGateway::DoAck(Packet& pkt, int kind, int number) {
    return HandleAck(pkt, kind, number);
}
