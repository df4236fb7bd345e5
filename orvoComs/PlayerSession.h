// The client of the player-message protocol: one TCP connection to port 6732 of one server, over
// which artists, albums and tracks are created, CDDB identifiers checked and read, free space asked
// and track files downloaded and uploaded. Every operation sends one request and reads its answer in
// full; failures come back as result values (connect, connectToServer, close, getTrackFile and
// addTrack also leave a text in lastError, with CR LF line ends), never as exceptions, except from
// getProtocolRevision. An exchange that fails on the socket (a time-out, a closed connection) or
// falls out of step (an answer of another type than asked for, a transfer that failed or timed out)
// drops the socket, so no later request reads what was meant for an earlier one: later operations
// fail as on a closed session. An ErrorReply is read whole, and a transfer its controller stopped
// ends with an AbortMessage: both keep the connection.
// While an abort check is set, every wait of the session asks it (at least every kAbortPollMs) and
// the operation fails once it says so; timedOut tells whether a wait ran out since the last connect.
// Owns its socket; the destructor closes a held socket without sending anything.
// Thread-safe: one mutex serialises the public operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "MessageHeader.h"
#include "ServerInfo.h"

namespace orvo {

class FileObject;
class PlayerMessage;
class TcpSocket;
class TransferController;

// The server's player-message port.
constexpr uint16_t kPlayerPort = 6732;
// The bytes of the greeting a server sends on a new player-message connection.
constexpr size_t kGreetingSize = 256;

class PlayerSession {
  public:
    // Result codes of the operations that return an int.
    enum Result : int {
        kOk = 0,
        kSocketFailure = 4,        // a SocketError
        kProtocolFailure = 5,      // a DebugException that is not a SocketError
        kOtherFailure = 6,         // anything else; getFreeSpace and getCddbId: any failure not below
        kCddbBadType = 7,          // getCddbId: the server answered "MERR_BADTYPE"
        kCddbWrongReply = 8,       // getCddbId: the answer was not a CddbIdReply
        kCddbNotFound = 9,         // getCddbId: the server answered "MERR_NOTFOUND"
        kCddbBufferTooSmall = 10,  // getCddbId: the identifier does not fit the buffer
    };

    PlayerSession();
    PlayerSession(const PlayerSession&) = delete;
    PlayerSession& operator=(const PlayerSession&) = delete;
    ~PlayerSession();

    // Connects to port 6732 of server.address and reads the greeting (waiting at most the socket
    // time-out). Replaces a held socket without sending anything on it; holds none after a failure.
    int connect(ServerInfo server);
    // The same for the one server discovery finds (connectToOnlyServer). Failures as for connect;
    // when discovery finds no server or several: 5, "No server responded" or "More than one server
    // responded" in lastError.
    int connectToServer();
    // Sends EndChangesMessage (when changes are pending) and ByeMessage, then drops the connection,
    // also when that failed (changesPending then keeps its value). Without a connection: 0, nothing
    // sent. After a transfer its controller stopped (the user's abort), the answer is waited for
    // kCloseAfterStopMs at most: a server that stopped answering must not hold the end of a run for
    // the whole socket time-out.
    int close();
    static constexpr int kCloseAfterStopMs = 1000;
    // *kib = the server's free space in KiB, 999999 on failure. Learns the server's revision.
    int getFreeSpace(uint32_t* kib);
    // The server's protocol revision, asked once with getFreeSpace. Throws DebugException
    // "Error Loading the protocol Version" when that fails.
    uint8_t getProtocolRevision();
    // The new object's id, 0 on failure.
    uint32_t createArtist(const char* name, const char* name2);
    uint32_t createAlbum(const char* title, const char* title2, const char* cddbId, const char* genre,
                         const char* subGenre, uint32_t artistId);
    // Creates the track and uploads the file at `path` (`size` bytes); 0 when either fails, with
    // why in lastError: what the server answered, or the socket's or the file's failure.
    uint32_t addTrack(uint32_t albumId, const char* name, const char* name2, const char* path,
                      uint32_t artistId, uint32_t format, uint32_t size, uint32_t lengthSeconds, bool flag,
                      TransferController* controller);
    // Downloads a track's file into destPath (not created for an empty file). A partly written file
    // is left for the caller to remove.
    bool getTrackFile(const char* destPath, uint32_t trackId, TransferController* controller);
    // Whether an album with this CDDB identifier exists.
    bool checkCddb(const char* cddbId);
    bool checkCddb(const char* cddbId, uint32_t value);
    bool setLookupInfo(uint32_t albumId, const char* cddbId, uint32_t flags);
    bool statusRequest(uint32_t value);
    bool updateGenre(uint32_t id, const char* genre, const char* subGenre);
    // Copies the album's CDDB identifier, with its terminating zero, into buffer.
    int getCddbId(uint32_t albumId, char* buffer, uint32_t bufferSize);

    std::string lastError() const;
    uint8_t protocolRevision() const;
    bool changesPending() const;
    bool isConnected() const;
    // Whether a wait of the session ran out of time (the socket's time-out, or a transfer its
    // controller stopped at a time-out) since the last connect.
    bool timedOut() const;
    // Asked by every wait of the session from now on; an empty function clears it.
    void setAbortCheck(std::function<bool()> check);

  private:
    // Sends `request` and reads the answer's header. An ErrorReply is read whole so that the stream
    // stays in step; its type then fails the caller's check, and what it said goes to *refusal
    // when one is given.
    MessageHeader sendAndRead(PlayerMessage& request, std::string* refusal = nullptr);
    // Sends `request`; true when the answer is a StatusReply whose status satisfies `accept`.
    template <typename Accept>
    bool statusExchange(PlayerMessage& request, Accept accept);
    // Sends `request`; the id of its IdReply, 0 otherwise.
    uint32_t idExchange(PlayerMessage& request);
    int reportFailure(int code, const char* text);
    // Runs `body`; 0, or the result code of what it threw with its text in lastError.
    template <typename Body>
    int reportingFailures(Body body);
    // Records text as lastError (CR LF line ends); returns result.
    template <typename Value>
    Value failing(Value result, const std::string& text);
    // body's result. Without a socket: onFailure, "Not connected to the server" in lastError. When
    // body throws: the socket is dropped, onFailure returned with the exception's text in lastError
    // (unknown for one outside the standard family).
    template <typename Value, typename Body>
    Value recording(Value onFailure, const char* unknown, Body body);
    // After an answer of the wrong type: drops the socket unless it was an ErrorReply (read whole).
    void outOfStep(const MessageHeader& reply);
    // body's result; onFailure without a socket, or when body throws (the socket is then dropped).
    template <typename Value, typename Body>
    Value exchanging(Value onFailure, Body body);
    // Moves file over the socket: true when it went whole. A transfer its controller stopped keeps
    // the connection (marked transferStopped_); any other failure drops it.
    bool transferred(FileObject& file);
    // Replaces the socket with a new, unconnected one.
    void openSocket();
    // Records a failure that ran out of time.
    void noteFailure(const std::exception& error);

    mutable std::recursive_mutex mutex_;  // serialises the public operations
    std::unique_ptr<TcpSocket> socket_;   // the connection; null when closed
    uint8_t protocolRevision_ = 0;        // 0: not yet known; kept across reconnections
    std::string lastError_;               // the last failure of connect, close, getTrackFile, addTrack
    bool changesPending_ = false;         // a changing request was sent since the last good close
    bool transferStopped_ = false;        // a transfer was stopped by its controller on this connection
    bool timedOut_ = false;               // a wait ran out of time since the last connect
    std::function<bool()> abortCheck_;    // given to every socket; empty: waits are not abortable
};

}  // namespace orvo
