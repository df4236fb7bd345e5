// Helpers for a set-up with one server, over an already created socket: find that server by discovery
// and connect, say goodbye, ask the free space of a path, and move whole files with FileMessage in
// both roles. sendFile and getFile ask; serveFileRequest, receiveFile and removeFile serve a request
// whose header a serving loop has already read (the loop is the caller's). They report progress and
// trouble on standard output and catch nothing: socket and protocol failures pass to the caller.
// The names a peer sends are confined to a base folder: only a plain file name directly inside it,
// naming a regular file with one link, is read, written, created or removed; such a file is opened
// once, without following a link, and moved through that descriptor. One thread per socket; no lock.
#pragma once

#include <cstdint>
#include <string>

#include "MessageHeader.h"
#include "ServerInfo.h"

namespace orvo {

class Socket;
class TransferController;

// Runs discovery; with exactly one server found, connects `socket` (a new stream socket) to its
// player-message port and reads its 256-byte greeting. Throws DebugException "No server responded"
// or "More than one server responded" (no connection is made then); socket failures pass on.
ServerInfo connectToOnlyServer(Socket& socket);

void sendBye(Socket& socket);

// The free space in KiB of a path on the server. Throws DebugException "get free space failed" when
// the answer is not a FreeSpaceReply.
uint32_t getFreeSpaceByPath(Socket& socket, const std::string& path);

// Announces the file at localPath under remoteName (localPath when null) and sends it. A missing
// local file is created empty and announced under localPath; an existing file is never emptied.
// False, with a line on standard output, when the file cannot be sent or the controller stopped it.
bool sendFile(const char* localPath, Socket& socket, const char* remoteName, TransferController* controller);

// After a file request's header: sends the file the peer names from baseFolder (a missing one is
// created empty). A refused name is answered with an ErrorReply and gives false.
bool serveFileRequest(const MessageHeader& header, Socket& socket, TransferController* controller,
                      const std::string& baseFolder = ".");

// After a file announcement's header: receives the file into baseFolder under the name the peer
// gives. False, with a line on standard output, for a refused name or size, a file that cannot be
// created, or a transfer that did not complete; nothing is acknowledged then.
bool receiveFile(const MessageHeader& header, Socket& socket, TransferController* controller,
                 const std::string& baseFolder = ".");

// Asks the server for remoteName and receives it into localPath (remoteName when null). Throws
// DebugException "get file failed" when the answer is not a valid file announcement, and
// "get file failed: <reason>" when the file cannot be received.
void getFile(const char* remoteName, Socket& socket, const char* localPath, TransferController* controller);

// After a message naming a file: deletes that file from baseFolder; whether it was deleted.
bool removeFile(const MessageHeader& header, Socket& socket, const std::string& baseFolder = ".");

}  // namespace orvo
