/*
 * Runs each public operation under the recursive mutex inside one of three wrappers.
 * reportingFailures maps exceptions to result codes, recording also keeps their text in lastError,
 * and exchanging only returns a failure value. The exchange helpers send a request and read the
 * answer's header. When the type is not the one expected, they keep the stream after an ErrorReply
 * read whole and otherwise drop the socket. Steps that depend on the server's revision ask
 * getProtocolRevision, which re-enters the lock through getFreeSpace.
 */
#include "PlayerSession.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstring>

#include "ComsSettings.h"
#include "ControlMessages.h"
#include "ErrorReply.h"
#include "FileHelpers.h"
#include "FileObject.h"
#include "Replies.h"
#include "Requests.h"
#include "SocketError.h"
#include "String.h"
#include "TcpSocket.h"

namespace orvo {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Left in *kib unless a FreeSpaceReply's value was actually read.
constexpr uint32_t kUnknownFreeSpace = 999999;

// Reads the server's greeting with one receive, waiting at most the socket's time-out for it. A
// server that closes instead of greeting has failed the connection.
void readGreeting(Socket& socket) {
    // A negative result is reported as an abort, 0 as the time-out running out, and a positive one
    // means bytes are waiting.
    const int rc = socket.waitReady(kPollReadable, socket.timeoutMs());
    if (rc < 0) throw SocketError(kAbortedError, "Aborted", __FILE__, __LINE__);
    if (rc == 0) throw SocketError(kTimedOutError, "Read timed out", __FILE__, __LINE__);
    char greeting[kGreetingSize];
    // The greeting's bytes are never examined; only a read of 0 bytes, the peer closing, fails the
    // connection.
    if (socket.read(greeting, sizeof greeting, false) == 0) {
        throw SocketError(kConnectionClosedError, "Connection closed", __FILE__, __LINE__);
    }
}

constexpr const char* kNotConnected = "Not connected to the server";
constexpr const char* kUploadStopped = "The upload was stopped";

// The failure of an answer of another type than the one asked for.
std::string unexpectedAnswer(const MessageHeader& reply) {
    return "The server answered with a message of type " + std::to_string(reply.type);
}

// text with the line ends of the program's output (CR LF) and without a line end before or after it.
std::string asErrorText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        // A \n already preceded by \r is left alone, so text that already has CR LF ends is not
        // doubled.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    // For example, "\nab\ncd\n" becomes "\r\nab\r\ncd\r\n", and trimming gives "ab\r\ncd"; a text
    // made only of line ends gives "".
    const size_t first = out.find_first_not_of("\r\n");
    if (first == std::string::npos) return std::string();
    return out.substr(first, out.find_last_not_of("\r\n") - first + 1);
}

}  // namespace

PlayerSession::PlayerSession() = default;

PlayerSession::~PlayerSession() = default;

int PlayerSession::reportFailure(int code, const char* text) {
    lastError_ = asErrorText(text);
    return code;
}

void PlayerSession::noteFailure(const std::exception& error) {
    const auto* socketError = dynamic_cast<const SocketError*>(&error);
    // Only a SocketError carrying kTimedOutError sets the flag, which stays set until the next
    // connect or connectToServer.
    if (socketError != nullptr && socketError->error() == kTimedOutError) timedOut_ = true;
}

template <typename Body>
int PlayerSession::reportingFailures(Body body) {
    try {
        body();
        return kOk;
    } catch (const SocketError& error) {
        noteFailure(error);
        return reportFailure(kSocketFailure, error.what());
    } catch (const DebugException& error) {
        return reportFailure(kProtocolFailure, error.what());
    } catch (const std::exception& error) {
        return reportFailure(kOtherFailure, error.what());
    }
}

template <typename Value>
Value PlayerSession::failing(Value result, const std::string& text) {
    lastError_ = asErrorText(text);
    return result;
}

template <typename Value, typename Body>
Value PlayerSession::recording(Value onFailure, const char* unknown, Body body) {
    // Without a socket the body never runs, so nothing is attempted on a closed session.
    if (!socket_) return failing(onFailure, kNotConnected);
    try {
        return body();
    } catch (const std::exception& error) {
        noteFailure(error);
        // After a throw, the stream's position is unknown, and a later request could read the
        // leftovers of this one, so the connection goes.
        socket_.reset();
        return failing(onFailure, error.what());
    } catch (...) {
        socket_.reset();
        return failing(onFailure, unknown);
    }
}

void PlayerSession::outOfStep(const MessageHeader& reply) {
    if (reply.type != kErrorReplyType) socket_.reset();  // its body, if any, is still unread
}

template <typename Value, typename Body>
Value PlayerSession::exchanging(Value onFailure, Body body) {
    // Unlike recording, this wrapper writes nothing to lastError.
    if (!socket_) return onFailure;
    try {
        return body();
    } catch (const std::exception& error) {
        noteFailure(error);
        socket_.reset();
        return onFailure;
    } catch (...) {
        socket_.reset();
        return onFailure;
    }
}

bool PlayerSession::transferred(FileObject& file) {
    file.transfer(*socket_);
    if (file.ready) return true;
    // Stopped by the controller, the AbortMessage ended it in step; anything else did not.
    if (file.errorText.empty()) {
        // The connection is kept; close later shortens its wait for the server's answers because
        // of this flag.
        transferStopped_ = true;
    } else {
        if (file.errorText == FileObject::kTimedOutText) timedOut_ = true;
        socket_.reset();
    }
    return false;
}

int PlayerSession::connect(ServerInfo server) {
    Lock lock(mutex_);
    // Any previous socket is destroyed without a ByeMessage, and the stop and time-out flags start
    // afresh for the new connection.
    socket_.reset();
    transferStopped_ = false;
    timedOut_ = false;
    const int result = reportingFailures([this, &server] {
        openSocket();
        socket_->associate(server.address, kPlayerPort);
        socket_->connect();
        readGreeting(*socket_);
    });
    if (result != kOk) socket_.reset();  // no later request goes into a connection that never opened
    return result;
}

int PlayerSession::connectToServer() {
    Lock lock(mutex_);
    socket_.reset();
    transferStopped_ = false;
    timedOut_ = false;
    const int result = reportingFailures([this] {
        openSocket();
        connectToOnlyServer(*socket_);
    });
    if (result != kOk) socket_.reset();
    return result;
}

void PlayerSession::openSocket() {
    socket_ = std::make_unique<TcpSocket>();
    // Each new socket gets the current abort check; setAbortCheck itself updates only a socket
    // that already exists.
    socket_->setAbortCheck(abortCheck_);
    const int on = 1;
    socket_->setsockopt(SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on, SOL_SOCKET);
    // Every message goes out whole in one write, so small ones need not wait for earlier acks.
    socket_->setsockopt(TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on, IPPROTO_TCP);
}

int PlayerSession::close() {
    Lock lock(mutex_);
    if (!socket_) return kOk;
    if (transferStopped_) {
        const int wait = socket_->timeoutMs();
        // For example, a time-out of -1 (no limit) or 30000 becomes 1000, while 500 stays 500.
        socket_->setTimeoutMs(wait < 0 || wait > kCloseAfterStopMs ? kCloseAfterStopMs : wait);
    }
    const int result = reportingFailures([this] {
        // changesPending_ clears only after the server acknowledged EndChangesMessage, so a failed
        // close leaves it set.
        if (changesPending_) {
            MessageHeader reply;
            EndChangesMessage().exchange(&reply, *socket_, kAckMessageType);
            changesPending_ = false;
        }
        // ByeMessage is only sent; no answer is read for it.
        ByeMessage().send(*socket_);
    });
    socket_.reset();  // also after a failure: a later close must not wait on it again
    return result;
}

MessageHeader PlayerSession::sendAndRead(PlayerMessage& request, std::string* refusal) {
    request.send(*socket_);
    const MessageHeader reply = readHeader(*socket_);
    if (reply.type == kErrorReplyType) {  // read whole; its type then fails the caller
        // Building the ErrorReply consumes its code and text. A code 3 with text x gives "The
        // server answered error 3: x".
        const ErrorReply error(reply, *socket_);
        if (refusal) *refusal = "The server answered error " + std::to_string(error.code) + ": " + error.text;
    }
    return reply;
}

int PlayerSession::getFreeSpace(uint32_t* kib) {
    Lock lock(mutex_);
    uint32_t scratch = 0;
    // With kib null, the result lands in a local, so the preset and the read below need no null
    // checks.
    uint32_t& result = kib ? *kib : scratch;
    result = kUnknownFreeSpace;
    return exchanging(kOtherFailure, [&] {
        FreeSpaceRequest request;
        request.send(*socket_);
        const MessageHeader reply = readHeader(*socket_);
        // The revision is taken from any answer's header, an ErrorReply's too, so it is learned
        // even when the free space is not.
        protocolRevision_ = reply.rev;
        // Consuming an ErrorReply's body here lets outOfStep keep the connection for it.
        ErrorReply::readBodyIfError(reply, *socket_);
        if (reply.type != kFreeSpaceReplyType) {
            outOfStep(reply);
            return kOtherFailure;
        }
        result = readU32(*socket_);
        return kOk;
    });
}

uint8_t PlayerSession::getProtocolRevision() {
    Lock lock(mutex_);
    // 0 means not yet known. The recursive mutex lets getFreeSpace take the lock this call already
    // holds.
    if (protocolRevision_ == 0) {
        uint32_t scratch = 0;
        if (getFreeSpace(&scratch) != kOk) {
            // Inside an exchanging body this throw is caught there, dropping the socket and
            // turning into that operation's failure value.
            throw DebugException("Error Loading the protocol Version", kBadArgumentError, __FILE__, __LINE__);
        }
    }
    return protocolRevision_;
}

uint32_t PlayerSession::idExchange(PlayerMessage& request) {
    const MessageHeader reply = sendAndRead(request);
    if (reply.type != kIdReplyType) {
        outOfStep(reply);
        return 0;
    }
    return readU32(*socket_);
}

template <typename Accept>
bool PlayerSession::statusExchange(PlayerMessage& request, Accept accept) {
    const MessageHeader reply = sendAndRead(request);
    if (reply.type != kStatusReplyType) {
        outOfStep(reply);
        return false;
    }
    return accept(readU32(*socket_));
}

uint32_t PlayerSession::createArtist(const char* name, const char* name2) {
    Lock lock(mutex_);
    return exchanging(uint32_t{0}, [&] {
        // Marked before sending, so a change request that then fails still counts as pending for
        // close.
        changesPending_ = true;
        CreateArtistRequest request(name, name2);
        return idExchange(request);
    });
}

uint32_t PlayerSession::createAlbum(const char* title, const char* title2, const char* cddbId,
                                    const char* genre, const char* subGenre, uint32_t artistId) {
    Lock lock(mutex_);
    return exchanging(uint32_t{0}, [&] {
        changesPending_ = true;
        CreateAlbumRequest request(title, title2, cddbId, artistId, genre, subGenre);
        // A revision-1 server receives this message with rev lowered to 1 in its header.
        if (getProtocolRevision() == 1) request.header.rev = 1;
        return idExchange(request);
    });
}

uint32_t PlayerSession::addTrack(uint32_t albumId, const char* name, const char* name2, const char* path,
                                 uint32_t artistId, uint32_t format, uint32_t size, uint32_t lengthSeconds,
                                 bool flag, TransferController* controller) {
    Lock lock(mutex_);
    auto failed = [this](const std::string& text) { return failing(uint32_t{0}, text); };
    return recording(uint32_t{0}, "Unknown error sending file data", [&] {
        changesPending_ = true;
        AddTrackRequest request(albumId, name, name2, artistId, format, size, lengthSeconds, flag);
        std::string refusal;
        const MessageHeader reply = sendAndRead(request, &refusal);
        if (reply.type != kIdReplyType) {
            outOfStep(reply);
            return failed(refusal.empty() ? unexpectedAnswer(reply) : refusal);
        }
        const uint32_t id = readU32(*socket_);
        // An id of 0 is refused, since 0 is also addTrack's failure value and could not be told
        // apart.
        if (id == 0) return failed("The server gave the track no id");
        SendFileObject upload(path, size, controller);
        if (!upload.ready) {
            socket_.reset();  // the server waits for file bytes that never come
            return failed(upload.errorText);
        }
        // transferred drops the socket itself for any failure other than a stop by the controller.
        if (transferred(upload)) return id;
        // An empty errorText here means the controller stopped the upload, which leaves no text of
        // its own.
        return failed(upload.errorText.empty() ? std::string(kUploadStopped) : upload.errorText);
    });
}

bool PlayerSession::getTrackFile(const char* destPath, uint32_t trackId, TransferController* controller) {
    Lock lock(mutex_);
    auto failDownload = [this](const std::string& text) { return failing(false, text); };
    return recording(false, "Unknown error recieving file data", [&] {
        // A revision-1 server is refused before anything is sent, so the connection stays in step.
        if (getProtocolRevision() == 1) {
            return failDownload("Track download is not supported by this server");
        }
        TrackFileRequest request(trackId);
        const MessageHeader reply = sendAndRead(request);
        if (reply.type != kTrackFileReplyType) {
            outOfStep(reply);
            return failDownload("Track response not recieved");
        }
        const uint32_t size = readU32(*socket_);
        // The server has no file for this track; nothing is downloaded and the socket is kept.
        if (size == kNoMediaFile) return failDownload("Message data is -1");
        ReceiveFileObject download(destPath, size, controller);
        if (!download.ready) {
            socket_.reset();  // the file's chunks come all the same
            return failDownload(download.errorText);
        }
        // failDownload returns false, so this yields true only for a whole transfer and otherwise
        // records the transfer's failure text.
        return transferred(download) || failDownload(download.errorText);
    });
}

bool PlayerSession::checkCddb(const char* cddbId) {
    Lock lock(mutex_);
    return exchanging(false, [&] {
        CheckCddbRequest request(cddbId);
        // This overload counts any non-zero status as found; setLookupInfo and statusRequest below
        // accept only status 1.
        return statusExchange(request, [](uint32_t status) { return status != 0; });
    });
}

bool PlayerSession::checkCddb(const char* cddbId, uint32_t value) {
    Lock lock(mutex_);
    return exchanging(false, [&] {
        changesPending_ = true;
        CheckCddbValueRequest request(cddbId, value);
        return statusExchange(request, [](uint32_t status) { return status != 0; });
    });
}

bool PlayerSession::setLookupInfo(uint32_t albumId, const char* cddbId, uint32_t flags) {
    Lock lock(mutex_);
    return exchanging(false, [&] {
        // On revision 1 the lookup information is skipped and reported as success, without sending
        // anything or marking changes pending.
        if (getProtocolRevision() == 1) return true;
        changesPending_ = true;
        LookupInfoRequest request(albumId, cddbId, flags);
        return statusExchange(request, [](uint32_t status) { return status == 1; });
    });
}

bool PlayerSession::statusRequest(uint32_t value) {
    Lock lock(mutex_);
    return exchanging(false, [&] {
        StatusRequest request(value);
        return statusExchange(request, [](uint32_t status) { return status == 1; });
    });
}

bool PlayerSession::updateGenre(uint32_t id, const char* genre, const char* subGenre) {
    Lock lock(mutex_);
    return exchanging(false, [&] {
        changesPending_ = true;
        UpdateGenreRequest request(id, genre, subGenre);
        if (getProtocolRevision() == 1) request.header.rev = 1;
        return statusExchange(request, [](uint32_t status) { return status != 0; });
    });
}

int PlayerSession::getCddbId(uint32_t albumId, char* buffer, uint32_t bufferSize) {
    Lock lock(mutex_);
    if (!socket_) return kOtherFailure;
    // Handled here rather than through exchanging, so a SocketError (4) can be told apart from any
    // other failure (6).
    try {
        CddbIdRequest request(albumId);
        const MessageHeader reply = sendAndRead(request);
        if (reply.type != kCddbIdReplyType) {
            outOfStep(reply);
            return kCddbWrongReply;
        }
        const String cddbId(*socket_);
        // The server's marker texts are checked before the buffer, so they are never copied out as
        // identifiers.
        if (cddbId == "MERR_BADTYPE") return kCddbBadType;
        if (cddbId == "MERR_NOTFOUND") return kCddbNotFound;
        // The copy needs size + 1 bytes for the terminating zero, so an 8-character identifier
        // needs a bufferSize of at least 9.
        if (buffer == nullptr || cddbId.size() >= bufferSize) return kCddbBufferTooSmall;
        std::memcpy(buffer, cddbId.c_str(), cddbId.size() + 1);
        return kOk;
    } catch (const SocketError& error) {
        noteFailure(error);
        socket_.reset();
        return kSocketFailure;
    } catch (...) {
        socket_.reset();
        return kOtherFailure;
    }
}

std::string PlayerSession::lastError() const {
    Lock lock(mutex_);
    return lastError_;
}

uint8_t PlayerSession::protocolRevision() const {
    Lock lock(mutex_);
    return protocolRevision_;
}

bool PlayerSession::changesPending() const {
    Lock lock(mutex_);
    return changesPending_;
}

bool PlayerSession::isConnected() const {
    Lock lock(mutex_);
    return socket_ != nullptr;
}

bool PlayerSession::timedOut() const {
    Lock lock(mutex_);
    return timedOut_;
}

void PlayerSession::setAbortCheck(std::function<bool()> check) {
    Lock lock(mutex_);
    abortCheck_ = std::move(check);
    // Only the current socket is updated here; openSocket hands the check to any later one.
    if (socket_) socket_->setAbortCheck(abortCheck_);
}

}  // namespace orvo
