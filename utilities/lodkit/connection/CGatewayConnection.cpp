/*
 * Runs one server session from the main thread: ConnectAs builds the Gateway, connects the socket,
 * starts the receive thread and, when asked, the transfer connection. Initialise, SetStandby and
 * the information reads each send a request and block in transaction_.Wait until a listener
 * operation on the receive thread completes that id. ConnectAs, Initialise and SetStandby run
 * their bodies through Wrapped, which turns a failure into their own CGatewayConnectionException
 * code. SetAbortToken hands one token to every part that waits.
 */
#include "connection/CGatewayConnection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "CmdGateway.h"
#include "ConfigGateway.h"
#include "Gateway.h"
#include "RcEnums.h"
#include "RcText.h"
#include "connection/CGatewayConnectionException.h"
#include "connection/CTransactionException.h"
#include "messages/LKWrapped.h"
#include "output/CAbortToken.h"
#include "settings/CLKSettings.h"

namespace {

// "%d.%d.%d.%d" of a packed version, top byte first.
std::string FormatVersion(std::uint32_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(v >> 24),
                  static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF),
                  static_cast<int>(v & 0xFF));
    return text;
}

// Runs body; any exception leaving it runs cleanup and becomes CGatewayConnectionException code,
// with the text of a CPellaxException appended.
template <typename Body, typename Cleanup>
void Wrapped(int code, Body body, Cleanup cleanup) {
    // The cleanup runs before the replacement exception is built, so things are already closed
    // when the caller sees it.
    RunWrapped(body, [&] {
        cleanup();
        return CGatewayConnectionException(code);
    });
}

template <typename Body>
void Wrapped(int code, Body body) {
    Wrapped(code, body, [] {});
}

unsigned RequestWaitMs() {
    return CLKSettings::Get().requestWaitMs;
}

}  // namespace

// Each guard saves what was lent before it, so nested guards restore in reverse order.
CGatewayConnection::AbortIgnored::AbortIgnored(CGatewayConnection& connection)
    : connection_(connection), saved_(connection.abort_) {
    connection.SetAbortToken(nullptr);
}

// Restores through SetAbortToken, so every waiting part gets the saved token back, not only
// abort_.
CGatewayConnection::AbortIgnored::~AbortIgnored() {
    connection_.SetAbortToken(saved_);
}

// socket_ is declared before transaction_, so the followed link is built first and outlives the
// wait that follows it.
CGatewayConnection::CGatewayConnection() {
    transaction_.Follow(&socket_.Link());
}

void CGatewayConnection::SetAbortToken(const CAbortToken* token) {
    abort_ = token;
    transaction_.SetAbortToken(token);
    browser_.SetAbortToken(token);
    cdRecorder_.SetAbortToken(token);
    socket_.SetAbortToken(token);
    // The player-message library takes a question of its own: this one reads the token.
    transfer_.Session().setAbortCheck(token != nullptr
                                          ? std::function<bool()>([token] { return token->IsAborted(); })
                                          : std::function<bool()>());
}

bool CGatewayConnection::Aborted_() const {
    return abort_ != nullptr && abort_->IsAborted();
}

CGatewayConnection::~CGatewayConnection() {
    Disconnect();
}

// Going through uint8 turns -1 into 255 instead of sign-extending over the higher bytes; 1, 2, 4,
// 37 packs to 0x01020425.
void CGatewayConnection::SetRequiredVersion(std::int8_t a, std::int8_t b, std::int8_t c, std::int8_t d) {
    auto part = [](std::int8_t v) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(v)); };
    requiredVersion_ = (((part(a) << 8 | part(b)) << 8 | part(c)) << 8) | part(d);
}

std::uint32_t CGatewayConnection::ParseVersion(const std::string& value) {
    std::string text = value.substr(0, value.find('/'));
    std::uint32_t parts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        size_t dot = text.find('.');
        if (dot == std::string::npos) {
            parts[i] = static_cast<std::uint32_t>(rcAtoi(text));
            break;
        }
        parts[i] = static_cast<std::uint32_t>(rcAtoi(text.substr(0, dot)));
        text.erase(0, dot + 1);
    }
    size_t dash = text.find('-');
    if (dash != std::string::npos) parts[3] = static_cast<std::uint32_t>(rcAtoi(text.substr(dash + 1)));
    // A part above 255 carries upward: "1.300" packs as (1 x 256 + 300) x 65536, the same as
    // "2.44".
    return ((parts[0] * 256 + parts[1]) * 256 + parts[2]) * 256 + parts[3];
}

void CGatewayConnection::Connect(const std::string& host, int port, bool transfer) {
    ConnectAs("GatewayConnection", host, port, transfer);
}

void CGatewayConnection::ConnectAs(const std::string& name, const std::string& host, int port,
                                   bool transfer) {
    auto body = [&] {
        // Checked before anything is opened, so a server lost for good is never reconnected; the
        // cleanup below still closes an old session.
        if (IsLost())
            throw CTransactionException(CTransactionCodes::kFailed,
                                        std::string(CTransaction::kConnectionLost));
        if (gateway_) Disconnect();
        // Reset before anything can fail, so a failed connect never leaves the previous server's
        // version or serial number readable.
        driveCount_ = 0;
        version_ = 0;
        serialNumber_.clear();
        powerMode_ = PM_UNKNOWN;
        gateway_ = std::make_unique<Gateway>(name, this);
        socket_.Connect(host, static_cast<std::uint16_t>(port));
        // The socket is attached to the CmdGateway before the receive thread starts, so the thread
        // reads through it.
        gateway_->getCmdGateway()->setConnection(&socket_);
        receiveThread_.Run(gateway_.get());
        transaction_.Create();
        // Last, since ConnectTransfer takes its address from the socket just connected.
        if (transfer) ConnectTransfer();
    };
    Wrapped(CGatewayConnectionCodes::kConnectFailed, body, [this] {
        // Disconnect's own failures are swallowed so the caller sees the body's failure.
        try {
            Disconnect();
        } catch (...) {
        }
    });
}

void CGatewayConnection::ConnectTransfer() {
    if (IsLost())
        throw CGatewayConnectionException(CGatewayConnectionCodes::kTransferFailed,
                                          std::string(CTransaction::kConnectionLost));
    orvo::ServerInfo server;
    server.address = socket_.GetPeerAddress();
    orvo::PlayerSession& session = transfer_.Session();
    if (transfer_.Connect(server) == orvo::PlayerSession::kOk) return;
    // The cause is told apart in order: the user's abort, then a time-out, then any other error.
    if (Aborted_()) {
        // Marking the link abandoned keeps a later clean-up from asking the server anything.
        socket_.Link().Abandon();
        throw CTransactionException(CTransactionCodes::kAborted);
    }
    if (session.timedOut()) socket_.Link().LoseForGood();  // it accepted and never greeted
    throw CGatewayConnectionException(CGatewayConnectionCodes::kTransferFailed, session.lastError());
}

int CGatewayConnection::CloseTransfer() {
    orvo::PlayerSession& session = transfer_.Session();
    const int result = session.close();
    // The end of an album's changes waits for the server as any request does.
    if (result != orvo::PlayerSession::kOk && session.timedOut()) socket_.Link().LoseForGood();
    return result;
}

// The descriptor is closed only after the receive thread has stopped, so its number is never
// reused under a live reader.
void CGatewayConnection::Disconnect() {
    CloseTransfer();
    socket_.Shutdown();           // a read blocked in the socket returns at once
    receiveThread_.Run(nullptr);  // no listener runs after this
    socket_.close();  // what this connection completed is never taken by the next (the link's generation)
    // Detached before gateway_ goes, since Initialise gave them pointers taken from it.
    browser_.Attach(nullptr, nullptr, 0);
    cdRecorder_.Attach(nullptr);
    // A repeated Disconnect, or one on a connection never opened, ends here.
    if (!gateway_) return;
    if (gateway_->getCmdGateway()->getConnection()) gateway_->getCmdGateway()->clearConnection();
    gateway_.reset();
}

void CGatewayConnection::Initialise(bool wantZones, bool wantDrives, bool wantBrowse, bool getInfo) {
    // Outside Wrapped: without a connection this is code 3 with no inner text.
    if (!gateway_) throw CGatewayConnectionException(CGatewayConnectionCodes::kInitialiseFailed);
    Wrapped(CGatewayConnectionCodes::kInitialiseFailed, [&] {
        gateway_->GetDests(wantZones, wantDrives, wantBrowse);
        Ready ready;
        // GCB_ready completes the fixed kReadyId, as the ready message carries no request id.
        transaction_.Wait(CTransaction::kReadyId, RequestWaitMs(), &ready);
        driveCount_ = ready.drives;
        if (getInfo) {
            // Set before the first read so its acknowledgements reach CGCB_ack_read_item.
            gateway_->getConfigGateway()->listener = this;
            ReadInformation_("OrvoSoftwareVersion");
            ReadInformation_("SerialNumber");
        }
        // After the reads, since the browser is given the version read; without getInfo it gets 0.
        if (wantBrowse) browser_.Attach(gateway_->getBrowseGateway(), &transfer_, GetVersion());
        if (wantDrives) cdRecorder_.Attach(gateway_->currentRG());
    });
    // Outside Wrapped so code 6 is not turned into 3; without getInfo version_ is still the 0 set
    // at connect, so any nonzero required version refuses the server.
    CheckVersion_();
}

void CGatewayConnection::ReadInformation_(const char* item) {
    int id = gateway_->getConfigGateway()->ReadItem(2, 0, "Information", item);
    Item read;
    transaction_.Wait(id, RequestWaitMs(), &read);
    // Applied here on the main thread; the listener only recorded it.
    ApplyItem_(read);
}

void CGatewayConnection::ApplyItem_(const Item& read) {
    if (read.category != "Information") return;
    if (read.item == "OrvoSoftwareVersion")
        version_ = ParseVersion(read.value);
    else if (read.item == "SerialNumber")
        serialNumber_ = read.value;
}

void CGatewayConnection::CheckVersion_() const {
    if (requiredVersion_ > version_)
        throw CGatewayConnectionException(CGatewayConnectionCodes::kVersionUnsupported,
                                          FormatVersion(version_), FormatVersion(requiredVersion_));
}

void CGatewayConnection::SetStandby(bool standby) {
    int target = standby ? PM_STANDBY : PM_RUN;
    if (!gateway_) throw CGatewayConnectionException(CGatewayConnectionCodes::kStandbyFailed);
    const CLKSettings& settings = CLKSettings::Get();
    Wrapped(CGatewayConnectionCodes::kStandbyFailed, [&] {
        // Polling first means a server already in the target mode gets no set request, and a
        // wake-up then skips the closing pause.
        PollPowerMode_();
        if (powerMode_ == target) return;
        transaction_.Wait(gateway_->SetPowerMode(target), settings.requestWaitMs);
        // The limit counts from the set request's acknowledgement, not from the call.
        auto changed = std::chrono::steady_clock::now();
        // This time-out becomes the inner text of code 4; with requestWaitMs 1500 its text names 1
        // second, the division truncating.
        while (powerMode_ != target) {
            // Past the limit; the text names the per-request wait, not the limit.
            if (std::chrono::steady_clock::now() - changed >=
                std::chrono::milliseconds(settings.standbyLimitMs))
                throw CGatewayConnectionException(CGatewayConnectionCodes::kTimedOut,
                                                  static_cast<int>(settings.requestWaitMs / 1000));
            Pause_(settings.standbyPollPauseMs);
            PollPowerMode_();
        }
        if (powerMode_ == PM_RUN) Pause_(settings.wakeSleepMs);
    });
}

void CGatewayConnection::Pause_(unsigned ms) const {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    const auto slice = std::chrono::milliseconds(CLKSettings::Get().abortPollMs);
    // Example: ms 1000 with abortPollMs 300 sleeps 300, 300, 300 and 100, checking the abort
    // before each; ms 0 sleeps nothing and checks nothing.
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        if (Aborted_()) throw CTransactionException(CTransactionCodes::kAborted);
        std::this_thread::sleep_for(std::min<Clock::duration>(slice, end - now));
    }
}

void CGatewayConnection::PollPowerMode_() {
    // The mode acknowledged by GCB_ack_get_power_mode lands in powerMode_ through this wait.
    transaction_.Wait(gateway_->PollPowerMode(), RequestWaitMs(), &powerMode_);
}

void CGatewayConnection::GCB_ready(bool /*haveServer*/, int /*numZones*/, int numDrives) {
    transaction_.Complete(CTransaction::kReadyId, GWCmdResult(), Ready{numDrives});
}

void CGatewayConnection::GCB_ack_get_power_mode(int cmdId, int mode, GWCmdResult result) {
    transaction_.Complete(cmdId, result, mode);
}

void CGatewayConnection::GCB_ack_set_power_mode(int cmdId, GWCmdResult result) {
    transaction_.Complete(cmdId, result);
}

// Receive thread: records the answer under its request id; ReadInformation_ applies it after its
// wait.
void CGatewayConnection::CGCB_ack_read_item(int cmdId, int /*destType*/, int /*destIdx*/,
                                            const GWCmdResult& result, const std::string& category,
                                            const std::string& item, const std::string& value) {
    if (result.num != 0)
        transaction_.Complete(cmdId, result);  // nothing is stored from a failed read
    else
        transaction_.Complete(cmdId, result, Item{category, item, value});
}
