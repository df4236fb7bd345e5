/*
 * Provides test doubles for the gateway's transport and callbacks. FakeTransport records each sent
 * packet text, can answer it at once through a responder, and keeps a queue of injected reply
 * texts. deliverOne and deliverAll pass that queue, one text per call, to ReceiveChars on the
 * calling thread. One mutex guards the sent log, the queue, the responder and the send result, so
 * sending and delivering can run on different threads. The free helpers build encoded ACK and
 * command texts, answerAsServer acts as a small server for startup and config reads, runStartup
 * wires these together, and the Recording classes and LogCapture keep callbacks and log output for
 * assertions.
 */
#include "FakeTransport.h"

#include <iostream>

#include "CmdGateway.h"
#include "GWLog.h"
#include "Gateway.h"

// Gateway name the tests construct the Gateway with and address packets to.
const char* const kTestGatewayName = "GatewayConnection";

namespace {
std::string encode(Packet& p) {
    std::string out;
    p.Encode(out, true);
    return out;
}

void addParams(Packet& p, const std::vector<TestParam>& params) {
    for (const TestParam& param : params) p.AddParam(param.tag, param.value);
}
}  // namespace

// Builds a server ACK whose in-sequence character is the request's out-sequence character, so the
// gateway can match it to its command; the first param is the kind tag (OK or ERROR) with an empty
// value, and the given params follow in order.
std::string ackText(char seq, const std::string& kind, const std::vector<TestParam>& params,
                    const std::string& dest) {
    Packet p;
    p.SetHeader("ACK", "server", dest);
    p.SetInSeqChar(seq);
    p.AddParam(kind, "");
    addParams(p, params);
    return encode(p);
}

// An error ACK is an ordinary ACK whose only param after the kind is MESSAGE.
std::string ackFailText(char seq, const std::string& kind, const std::string& message,
                        const std::string& dest) {
    return ackText(seq, kind, {{"MESSAGE", message}}, dest);
}

std::string packetText(const std::string& cmd, const std::vector<TestParam>& params,
                       const std::string& source, const std::string& dest) {
    Packet p;
    p.SetHeader(cmd, source, dest);
    addParams(p, params);
    return encode(p);
}

// The responder is copied under the lock and run after the lock is released, because a responder
// calls inject, which takes the same std::mutex and would deadlock if the lock were still held; a
// text that fails to decode is still recorded and returns the set result, but is not passed to the
// responder.
bool FakeTransport::send(const std::string& packetText) {
    Responder responder;
    bool result;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sent_.push_back(packetText);
        responder = responder_;
        result = sendResult_;
    }
    if (responder) {
        Packet p;
        if (p.Decode(packetText.c_str(), static_cast<unsigned>(packetText.size()))) responder(*this, p);
    }
    return result;
}

// Pops one text under the lock and passes it to ReceiveChars unlocked, so completions run from
// there can send or inject; an empty queue returns 0, and so does an injected empty string, which
// is consumed and also stops deliverAll.
int FakeTransport::sockReadable() {
    std::string bytes;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty()) return 0;
        bytes = queue_.front();
        queue_.pop_front();
    }
    ReceiveChars(bytes.data(), static_cast<int>(bytes.size()));
    return static_cast<int>(bytes.size());
}

void FakeTransport::setResponder(Responder responder) {
    std::lock_guard<std::mutex> lock(mutex_);
    responder_ = std::move(responder);
}

void FakeTransport::setSendResult(bool ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    sendResult_ = ok;
}

void FakeTransport::inject(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(bytes);
}

bool FakeTransport::deliverOne() {
    return sockReadable() > 0;
}

// Stops at maxReplies or at the first delivery that returns 0; replies injected by completions
// during the loop are delivered in the same call.
int FakeTransport::deliverAll(int maxReplies) {
    int n = 0;
    while (n < maxReplies && deliverOne()) ++n;
    return n;
}

size_t FakeTransport::numQueued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

size_t FakeTransport::numSent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_.size();
}

// An out-of-range index gives an empty string, which sentPacket turns into a null pointer.
std::string FakeTransport::sentText(size_t i) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return i < sent_.size() ? sent_[i] : std::string();
}

std::unique_ptr<Packet> FakeTransport::sentPacket(size_t i) const {
    std::string text = sentText(i);
    std::unique_ptr<Packet> p(new Packet);
    if (text.empty() || !p->Decode(text.c_str(), static_cast<unsigned>(text.size()))) return nullptr;
    return p;
}

std::unique_ptr<Packet> FakeTransport::lastSent() const {
    size_t n = numSent();
    return n == 0 ? nullptr : sentPacket(n - 1);
}

void FakeTransport::clearSent() {
    std::lock_guard<std::mutex> lock(mutex_);
    sent_.clear();
}

// Answers four request forms and returns false for all others, leaving them unanswered: WHO
// DESTINATION lists the server (when haveServer) and then each zone in order with duplicates kept;
// STATUS DRIVES only with no further param; VERSION SUPPORT; and CONFIG READ ITEM, looked up by
// (category, item), which fails with an ERROR ACK when the pair is absent. Replies are addressed
// to the request's source.
bool answerAsServer(FakeTransport& transport, const Packet& req, const TestServer& server) {
    const std::string cmd = req.GetCmd();
    const std::string tag1 = req.GetParamTag(1);
    const char seq = req.GetOutSeqChar();
    const std::string dest = req.GetSourceId();
    if (cmd == "WHO" && tag1 == "DESTINATION") {
        std::vector<TestParam> params;
        if (server.haveServer) params.push_back({"DESTINATION", "server"});
        for (const std::string& zone : server.zones) params.push_back({"DESTINATION", zone});
        transport.inject(ackText(seq, "OK", params, dest));
        return true;
    }
    if (cmd == "STATUS" && tag1 == "DRIVES" && req.NumParams() == 1) {
        transport.inject(ackText(seq, "OK", {{"DRIVES", ""}, {"CD", std::to_string(server.drives)}}, dest));
        return true;
    }
    if (cmd == "VERSION" && tag1 == "SUPPORT") {
        transport.inject(ackText(seq, "OK", {{"SUPPORT", server.version}}, dest));
        return true;
    }
    if (cmd == "CONFIG" && tag1 == "READ" && req.GetParamTag(2) == "ITEM") {
        auto it = server.items.find({req.GetParamValue(1), req.GetParamValue(2)});
        if (it == server.items.end()) {
            transport.inject(ackFailText(seq, "ERROR", "05 no such item", dest));
        } else {
            transport.inject(ackText(
                seq, "OK",
                {{"CONFIG", ""}, {"READ", it->first.first}, {"ITEM", it->first.second}, {"HAS", it->second}},
                dest));
        }
        return true;
    }
    return false;
}

FakeTransport::Responder serverResponder(const TestServer& server) {
    // Captures server by value, so the responder stays usable after the caller's TestServer is
    // gone.
    return [server](FakeTransport& transport, const Packet& req) { answerAsServer(transport, req, server); };
}

void RecordingGatewayCB::GCB_ready(bool server, int zones, int drives) {
    ++readyCalls;
    haveServer = server;
    numZones = zones;
    numDrives = drives;
}

void RecordingGatewayCB::GCB_ack_ping(int cmdId, GWCmdResult result) {
    // Ping, set-power and power-update results carry no mode, so 0 fills that slot.
    pings.push_back({cmdId, 0, result});
}

void RecordingGatewayCB::GCB_ack_get_power_mode(int cmdId, int mode, GWCmdResult result) {
    getPowerModes.push_back({cmdId, mode, result});
}

void RecordingGatewayCB::GCB_ack_set_power_mode(int cmdId, GWCmdResult result) {
    setPowerModes.push_back({cmdId, 0, result});
}

void RecordingGatewayCB::GCB_ack_power_updates(int cmdId, GWCmdResult result) {
    powerUpdates.push_back({cmdId, 0, result});
}

void RecordingGatewayCB::GCB_broadcast(const std::string& message, const std::string& type,
                                       const std::string& detail) {
    broadcasts.push_back({message, type, detail});
}

void RecordingGatewayCB::GCB_power_mode(int mode) {
    powerModes.push_back(mode);
}

namespace {
// Fills the fields every recorded call shares; each CGCB_ method then adds the fields of its own
// kind, and op records which callback fired.
RecordingConfigGWCB::Call makeCall(const char* op, int cmdId, int destType, int destIdx,
                                   const GWCmdResult& result) {
    RecordingConfigGWCB::Call c;
    c.op = op;
    c.cmdId = cmdId;
    c.destType = destType;
    c.destIdx = destIdx;
    c.result = result;
    return c;
}
}  // namespace

void RecordingConfigGWCB::CGCB_ack_cats(int cmdId, int destType, int destIdx, const GWCmdResult& result,
                                        const std::vector<std::string>& categories) {
    Call c = makeCall("cats", cmdId, destType, destIdx, result);
    c.values = categories;
    calls.push_back(c);
}

void RecordingConfigGWCB::CGCB_ack_list_heading(int cmdId, int destType, int destIdx,
                                                const GWCmdResult& result, const std::string& listName,
                                                const std::vector<CfgHeading>& items) {
    Call c = makeCall("heading", cmdId, destType, destIdx, result);
    c.item = listName;
    c.headings = items;
    calls.push_back(c);
}

void RecordingConfigGWCB::CGCB_ack_read_list(int cmdId, int destType, int destIdx, const GWCmdResult& result,
                                             const std::string& category, const std::string& listName,
                                             const std::vector<std::string>& values) {
    Call c = makeCall("list", cmdId, destType, destIdx, result);
    c.category = category;
    c.item = listName;
    c.values = values;
    calls.push_back(c);
}

void RecordingConfigGWCB::CGCB_ack_read_item(int cmdId, int destType, int destIdx, const GWCmdResult& result,
                                             const std::string& category, const std::string& item,
                                             const std::string& value) {
    Call c = makeCall("item", cmdId, destType, destIdx, result);
    c.category = category;
    c.item = item;
    c.value = value;
    calls.push_back(c);
}

void RecordingConfigGWCB::CGCB_ack_set_item(int cmdId, int destType, int destIdx, const GWCmdResult& result,
                                            const std::string& category, const std::string& item,
                                            bool reboot) {
    Call c = makeCall("set", cmdId, destType, destIdx, result);
    c.category = category;
    c.item = item;
    c.reboot = reboot;
    calls.push_back(c);
}

void RecordingConfigGWCB::CGCB_ack_config_updates(int cmdId, int destType, int destIdx,
                                                  const GWCmdResult& result) {
    calls.push_back(makeCall("updates", cmdId, destType, destIdx, result));
}

void RecordingConfigGWCB::CGCB_update(int destType, int destIdx, const std::string& category,
                                      const std::string& item, const std::string& value) {
    // An unsolicited update answers no command, so it is recorded with cmdId -1 and a default
    // result.
    Call c = makeCall("update", -1, destType, destIdx, GWCmdResult());
    c.category = category;
    c.item = item;
    c.value = value;
    calls.push_back(c);
}

// Returns true only if GetDests accepts the request and exactly one GCB_ready arrives while the
// queued replies are delivered; the responder answers each startup request as it is sent, and it
// stays installed for the caller to replace.
bool runStartup(Gateway& gateway, FakeTransport& transport, RecordingGatewayCB& listener,
                const TestServer& server, bool wantZones, bool wantDrives, bool wantBrowse) {
    gateway.getCmdGateway()->setConnection(&transport);
    transport.setResponder(serverResponder(server));
    int before = listener.readyCalls;
    if (!gateway.GetDests(wantZones, wantDrives, wantBrowse)) return false;
    transport.deliverAll();
    return listener.readyCalls == before + 1;
}

LogCapture::LogCapture(const std::string& levels) {
    GWLog* log = GWLogSingleton::instance();
    // Turns off every level before enabling the requested ones, so levels left by an earlier
    // capture don't carry over.
    log->SetOptions("none");
    log->SetOptions(levels);
    log->SetOutput(&out_);
}

LogCapture::~LogCapture() {
    GWLog* log = GWLogSingleton::instance();
    // Turns logging off and points output back at std::cerr before out_ is destroyed with this
    // object.
    log->SetOptions("none");
    log->SetOutput(&std::cerr);
}
