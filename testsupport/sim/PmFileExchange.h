// The whole-file exchange of a simulated server's player-message port: a FileMessage (type 1) is a
// client sending a file, received in FileData chunks and acknowledged; a file request (type 2) is
// answered with the file announced as a FileMessage and sent in chunks (the client's AckMessage then
// arrives as its next message), or with an ErrorReply when the server holds no such file. Files are
// kept in the library's `files` by the name the client gives; nothing touches the file system.
// Runs on the player-message port's thread; the library is reached through SimCore, which locks.
#pragma once

#include <cstdint>
#include <string>

#include "PmWire.h"
#include "SimCore.h"
#include "SimSocket.h"

namespace orvosim {

// ErrorReply code and text for a request of a file the server does not hold.
constexpr uint32_t kNoSuchFileCode = 2;
constexpr const char* kNoSuchFileText = "File not found";

class PmFileExchange {
  public:
    // The references must outlive the exchange.
    PmFileExchange(SimCore& core, SimStream& stream, PmReader& reader)
        : core_(core), stream_(stream), reader_(reader) {}

    static bool handles(uint8_t type) { return type == pm::kFileMessage || type == pm::kFileRequest; }

    // Serves one message of a type it handles, whose header was read; false ends the connection.
    bool serve(const PmHeader& header);

  private:
    bool receive(const std::string& name, uint32_t size);
    bool send(const std::string& name);

    SimCore& core_;      // the server's shared state
    SimStream& stream_;  // the connection
    PmReader& reader_;   // reads from stream_
};

}  // namespace orvosim
