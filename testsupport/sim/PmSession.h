// Serves one player-message connection of a simulated server: the greeting, then one request at a
// time with its answer, track downloads in FileData chunks and uploads ended by an acknowledgement.
// Runs on the player-message port's thread; shared state is reached through SimCore, which locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PmWire.h"
#include "SimCore.h"
#include "SimSocket.h"

namespace orvosim {

// Sent right after a connection is accepted: the service's name padded with spaces to the 256 bytes
// of a player service's greeting. The client reads it and ignores it.
constexpr size_t kPmGreetingSize = 256;
constexpr const char* kPmGreeting =
    "OrvoSim player service\r\n"
    "                                                                                                    "
    "                                                                                                    "
    "                                ";

class PmSession {
  public:
    // *core and *stream must outlive the session.
    PmSession(SimCore& core, SimStream& stream) : core_(core), stream_(stream), reader_(stream) {}
    PmSession(const PmSession&) = delete;
    PmSession& operator=(const PmSession&) = delete;

    // Serves until the client says goodbye or closes, the connection fails or the server stops.
    void run();

  private:
    // Serves one message whose header was read; false ends the connection.
    bool serve(const PmHeader& header);
    // Reads the request's fields into entry; false when the connection failed.
    bool readRequest(const PmHeader& header, TranscriptEntry* entry);
    // Answers a request of kind that had no fault.
    bool answer(RequestKind kind, const TranscriptEntry& request);
    // Applies a fault; false ends the connection.
    bool applyFault(const FaultRule& fault);
    bool download(uint32_t trackId, const std::optional<FaultRule>& fault);
    // Sends chunks of no bytes until the client sends something or closes.
    void sendEmptyChunks();
    // Hangs the whole server and holds this connection, reading nothing more, until it stops.
    void hang();
    // Sends the n bytes at rest, the rest of a chunk, one at a time everyMs apart, then nothing.
    void trickle(const char* rest, uint32_t n, uint32_t everyMs);
    bool upload(const TranscriptEntry& request, const std::optional<FaultRule>& fault);
    // Receives size bytes of chunks into the new track id; false ends the connection.
    bool receiveChunks(uint32_t id, uint32_t size, const std::optional<FaultRule>& fault);
    bool send(const PmWriter& message) { return stream_.sendAll(message.bytes()); }

    SimCore& core_;            // the server's shared state
    SimStream& stream_;        // the connection
    PmReader reader_;          // reads from stream_
    std::vector<char> chunk_;  // an uploaded chunk's bytes in turn
};

}  // namespace orvosim
