// FakeTransport: an in-memory RcConnection for tests of the remote-control client. It captures every
// packet the client sends and queues reply bytes; queued bytes reach the framing only through
// deliverOne/deliverAll (or sockReadable), never from inside send, so a reply never re-enters the
// framing of the packet that caused it. A responder may answer each sent packet by queueing replies.
// Also here: reply builders, recording listeners and a start-up helper that answers WHO, STATUS
// DRIVES, VERSION and CONFIG READ ITEM the way a server does.
// Thread-safe for one sending and one delivering thread (capture and queue under one mutex; the
// framing runs on the delivering thread only).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ConfigGWCB.h"
#include "GWCmdResult.h"
#include "GatewayCB.h"
#include "Packet.h"
#include "RcConnection.h"

class Gateway;

// One parameter of a built packet.
struct TestParam {
    std::string tag;
    std::string value;
};

// The gateway name the application uses; the default destination of built replies.
extern const char* const kTestGatewayName;

// ACK text acknowledging sequence character seq: <kind> first (OK, RXD, ERROR, WARNING), then params.
std::string ackText(char seq, const std::string& kind, const std::vector<TestParam>& params = {},
                    const std::string& dest = kTestGatewayName);
// An ERROR or WARNING acknowledgement with <MESSAGE>message.
std::string ackFailText(char seq, const std::string& kind, const std::string& message,
                        const std::string& dest = kTestGatewayName);
// Any packet from source to dest with the given command word and parameters.
std::string packetText(const std::string& cmd, const std::vector<TestParam>& params,
                       const std::string& source = "server", const std::string& dest = kTestGatewayName);

class FakeTransport : public RcConnection {
  public:
    // Called for each packet sent, decoded; may queue replies with inject().
    typedef std::function<void(FakeTransport&, const Packet&)> Responder;

    bool send(const std::string& packetText) override;
    // Delivers the next queued reply; its length, or 0 when none is queued.
    int sockReadable() override;

    void setResponder(Responder responder);
    // What send returns from now on (true at first); a refused packet is still captured.
    void setSendResult(bool ok);

    // Queues bytes for delivery.
    void inject(const std::string& bytes);
    // Delivers one queued reply; false when none was queued.
    bool deliverOne();
    // Delivers replies until the queue stays empty (follow-ups included), at most maxReplies;
    // returns how many were delivered.
    int deliverAll(int maxReplies = 10000);
    size_t numQueued() const;

    size_t numSent() const;
    std::string sentText(size_t i) const;
    // The i-th sent packet, decoded; null when i is out of range or it does not decode.
    std::unique_ptr<Packet> sentPacket(size_t i) const;
    std::unique_ptr<Packet> lastSent() const;
    void clearSent();

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> sent_;
    std::deque<std::string> queue_;
    Responder responder_;
    bool sendResult_ = true;
};

// The server a start-up helper plays.
struct TestServer {
    bool haveServer = true;          // WHO lists "server"
    std::vector<std::string> zones;  // further WHO destinations, in order
    int drives = 0;                  // STATUS DRIVES <CD> count
    std::string version = "01.04";   // VERSION <SUPPORT>
    // CONFIG READ ITEM answers by (category, item).
    std::map<std::pair<std::string, std::string>, std::string> items;
};

// Answers req when it is WHO DESTINATION, STATUS DRIVES, VERSION SUPPORT or CONFIG READ ITEM of a
// known item (an ERROR "05 ..." for an unknown one); false for any other request.
bool answerAsServer(FakeTransport& transport, const Packet& req, const TestServer& server);
// A responder that answers as server does and leaves every other request unanswered.
FakeTransport::Responder serverResponder(const TestServer& server);

// A GatewayCB that records every call.
class RecordingGatewayCB : public GatewayCB {
  public:
    struct Ack {
        int cmdId;
        int mode;
        GWCmdResult result;
    };
    void GCB_ready(bool haveServer, int numZones, int numDrives) override;
    void GCB_ack_ping(int cmdId, GWCmdResult result) override;
    void GCB_ack_get_power_mode(int cmdId, int mode, GWCmdResult result) override;
    void GCB_ack_set_power_mode(int cmdId, GWCmdResult result) override;
    void GCB_ack_power_updates(int cmdId, GWCmdResult result) override;
    void GCB_broadcast(const std::string& message, const std::string& type,
                       const std::string& detail) override;
    void GCB_power_mode(int mode) override;

    int readyCalls = 0;
    bool haveServer = false;
    int numZones = -1;
    int numDrives = -1;
    std::vector<Ack> pings, getPowerModes, setPowerModes, powerUpdates;
    std::vector<std::vector<std::string>> broadcasts;  // {message, type, detail}
    std::vector<int> powerModes;
};

// A ConfigGWCB that records every call.
class RecordingConfigGWCB : public ConfigGWCB {
  public:
    struct Call {
        std::string op;  // "cats", "heading", "list", "item", "set", "updates", "update"
        int cmdId = -1;
        int destType = 0;
        int destIdx = 0;
        GWCmdResult result;
        std::string category, item, value;  // item: the list name for "heading" and "list"
        bool reboot = false;
        std::vector<std::string> values;  // categories, list values
        std::vector<CfgHeading> headings;
    };
    void CGCB_ack_cats(int cmdId, int destType, int destIdx, const GWCmdResult& result,
                       const std::vector<std::string>& categories) override;
    void CGCB_ack_list_heading(int cmdId, int destType, int destIdx, const GWCmdResult& result,
                               const std::string& listName, const std::vector<CfgHeading>& items) override;
    void CGCB_ack_read_list(int cmdId, int destType, int destIdx, const GWCmdResult& result,
                            const std::string& category, const std::string& listName,
                            const std::vector<std::string>& values) override;
    void CGCB_ack_read_item(int cmdId, int destType, int destIdx, const GWCmdResult& result,
                            const std::string& category, const std::string& item,
                            const std::string& value) override;
    void CGCB_ack_set_item(int cmdId, int destType, int destIdx, const GWCmdResult& result,
                           const std::string& category, const std::string& item, bool reboot) override;
    void CGCB_ack_config_updates(int cmdId, int destType, int destIdx, const GWCmdResult& result) override;
    void CGCB_update(int destType, int destIdx, const std::string& category, const std::string& item,
                     const std::string& value) override;

    std::vector<Call> calls;
};

// Captures the library log's lines of the given levels ("w", "wd", ...) while it lives.
class LogCapture {
  public:
    explicit LogCapture(const std::string& levels = "w");
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::string text() const { return out_.str(); }
    bool contains(const std::string& line) const { return text().find(line) != std::string::npos; }

  private:
    std::ostringstream out_;
};

// Attaches transport to gateway's dispatcher, answers as server, runs GetDests and delivers until
// the exchange settles; true when GCB_ready was called. The responder stays installed.
bool runStartup(Gateway& gateway, FakeTransport& transport, RecordingGatewayCB& listener,
                const TestServer& server, bool wantZones = true, bool wantDrives = true,
                bool wantBrowse = true);
