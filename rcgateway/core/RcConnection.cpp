/*
 * Cuts the received byte stream into packets and hands each decoded one to every registered
 * handler in turn. ReceiveChars is a three-state machine: it skips bytes until '#' or '@',
 * collects bytes up to CR, then expects LF. PacketComplete decodes the NUL-terminated buffer and
 * runs DispatchPacket once per handler. AddPktHandler keeps the list free of duplicates.
 */
#include "RcConnection.h"

#include <algorithm>
#include <exception>

#include "GWLog.h"
#include "Packet.h"
#include "PktCmdHandler.h"

RcConnection::~RcConnection() = default;

int RcConnection::getHandle() {
    return -1;
}

bool RcConnection::close() {
    return false;
}

void RcConnection::AddPktHandler(PktCmdHandler* handler) {
    // Removing first keeps one entry per handler and moves a re-added handler to the end.
    RemovePktHandler(handler);
    handlers_.push_back(handler);
}

bool RcConnection::RemovePktHandler(PktCmdHandler* handler) {
    auto end = std::remove(handlers_.begin(), handlers_.end(), handler);
    if (end == handlers_.end()) return false;
    handlers_.erase(end, handlers_.end());
    return true;
}

void RcConnection::ReceiveChars(const char* data, int count) {
    for (int i = 0; i < count; ++i) {
        char c = data[i];
        if (rxState_ == kWaitStart) {
            // The start byte itself falls through and is stored as the packet's first byte.
            if (c != '#' && c != '@') continue;
            rxState_ = kInPacket;
        }
        if (rxState_ == kInPacket) {
            if (c == '\r') rxState_ = kAfterCr;
            rxBuf_[rxLen_++] = c;
            // The check runs after every stored byte, CR included. Example: a CR stored as byte
            // 1028 passes, the LF makes 1029 and the NUL goes to index 1029 of the 1064-byte
            // buffer; any byte that makes the count 1029 before the CR drops the packet.
            if (rxLen_ >= kMaxPacket) {
                GWLogMsg(GWL_Warn, "RcConnection::ReceiveChars: overlong packet");
                ResetReceive();
            }
        } else if (c == '\n') {  // after CR
            rxBuf_[rxLen_++] = c;
            rxBuf_[rxLen_] = '\0';
            PacketComplete();
            ResetReceive();
        } else {
            rxBuf_[rxLen_] = '\0';
            GWLogMsg(GWL_Warn, "RcConnection::ReceiveChars: ignoring packet with no LF %s", rxBuf_);
            ResetReceive();
        }
    }
}

void RcConnection::PacketComplete() {
    GWLogMsg(GWL_Debug, "RcConnection::ReceiveChars: got %u bytes in packet: %s", rxLen_, rxBuf_);
    GWLogMsg(GWL_SockPkt, ">> %s", rxBuf_);
    Packet packet;
    if (!packet.Decode(rxBuf_, rxLen_)) {
        GWLogMsg(GWL_Warn, "RcConnection::ReceiveChars: packet failed to decode %s", rxBuf_);
        return;
    }
    // By index: a handler that registers another one must not invalidate the walk.
    for (size_t i = 0; i < handlers_.size(); ++i) {
        // No exception leaves the library: a handler that throws (memory exhausted, say) loses
        // this packet, and the stream goes on with the next one.
        try {
            if (!DispatchPacket(&packet, handlers_[i])) {
                GWLogMsg(GWL_Warn, "RcConnection::ReceiveChars: packet failed high-level parsing %s", rxBuf_);
            }
        } catch (const std::exception& e) {
            GWLogMsg(GWL_Warn, "RcConnection::ReceiveChars: packet handler failed (%s) %s", e.what(), rxBuf_);
        }
    }
}

void RcConnection::ResetReceive() {
    // Clears both the state and the length, so nothing collected carries over into the next
    // packet.
    rxState_ = kWaitStart;
    rxLen_ = 0;
}
