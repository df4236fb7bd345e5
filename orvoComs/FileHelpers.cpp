#include "FileHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <vector>

#include "ControlMessages.h"
#include "DebugException.h"
#include "Discovery.h"
#include "ErrorReply.h"
#include "FileMessage.h"
#include "FileObject.h"
#include "PlayerSession.h"
#include "Requests.h"
#include "Socket.h"
#include "SocketError.h"

namespace orvo {

namespace {

// Where a name a peer sent leads: a path directly inside the base folder, or why it is refused.
struct PeerPath {
    std::string path;     // empty when refused
    std::string refusal;  // empty when accepted
};

PeerPath confine(const std::string& baseFolder, const std::string& name) {
    auto refuse = [&name](const char* why) {
        return PeerPath{"", "File name \"" + name + "\" refused: " + why};
    };
    if (name.empty()) return PeerPath{"", "File name refused: the name is empty"};
    if (name[0] == '/') return refuse("an absolute path");
    if (name.find_first_of("/\\") != std::string::npos) return refuse("it holds a folder separator");
    if (name == "." || name == "..") return refuse("it names a folder");
    const std::string path = baseFolder + "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return refuse("not a regular file");
    return PeerPath{path, ""};
}

// Creates a missing file empty (mode 0600); an existing file is refused with EEXIST, never emptied.
void createEmptyFile(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw DebugException("creat", errno, __FILE__, __LINE__);
    if (::close(fd) != 0) throw DebugException("close", errno, __FILE__, __LINE__);
}

// Throws `text` for an answer of the wrong type, after reading an ErrorReply's body so that the
// stream stays in step for the caller's next request.
[[noreturn]] void failAnswer(const MessageHeader& reply, Socket& socket, const std::string& text) {
    try {
        ErrorReply::readBodyIfError(reply, socket);
    } catch (const SocketError&) {
        // The failure below says enough; the connection is out of step either way.
    }
    throw DebugException(text, kBadArgumentError, __FILE__, __LINE__);
}

// Announces the missing file at localPath, created empty, under its local path or, when given,
// under remoteName. False when even that cannot be announced.
bool announceEmptyFile(const char* localPath, const char* remoteName, Socket& socket) {
    createEmptyFile(localPath);
    std::cout << "created empty file " << localPath << std::endl;
    FileMessage announcement(kFileMessageType, localPath, remoteName);
    if (!announcement.valid) {
        std::cout << "Unable to send " << localPath << std::endl;
        return false;
    }
    announcement.send(socket);
    return true;
}

// sendFile; a missing file is announced under emptyName (its local path when null).
bool sendFileAs(const char* localPath, Socket& socket, const char* remoteName, const char* emptyName,
                TransferController* controller) {
    if (localPath == nullptr) {
        std::cout << "Unable to send " << std::endl;
        return false;
    }
    FileMessage announcement(kFileMessageType, localPath, remoteName);
    if (announcement.valid) {
        announcement.send(socket);
    } else if (!announceEmptyFile(localPath, emptyName, socket)) {
        return false;
    }
    const uint32_t size = announcement.valid ? announcement.size : 0;
    std::cout << "Sending " << localPath << ", " << size << " bytes" << std::endl;
    SendFileObject upload(localPath, size, controller);
    if (!upload.ready) {
        std::cout << upload.errorText << std::endl;
        return false;
    }
    upload.transfer(socket);
    return upload.ready;
}

}  // namespace

ServerInfo connectToOnlyServer(Socket& socket) {
    std::vector<ServerInfo> found;
    ping(found);
    if (found.empty()) throw DebugException("No server responded", kBadArgumentError, __FILE__, __LINE__);
    if (found.size() > 1) {
        throw DebugException("More than one server responded", kBadArgumentError, __FILE__, __LINE__);
    }
    socket.associate(found.front().address, kPlayerPort);
    socket.connect();
    char greeting[kGreetingSize];
    socket.read(greeting, sizeof greeting, true);
    return found.front();
}

void sendBye(Socket& socket) {
    ByeMessage().send(socket);
}

uint32_t getFreeSpaceByPath(Socket& socket, const std::string& path) {
    PathFreeSpaceRequest(path).send(socket);
    const MessageHeader reply = readHeader(socket);
    if (reply.type != kFreeSpaceReplyType) failAnswer(reply, socket, "get free space failed");
    return readU32(socket);
}

bool sendFile(const char* localPath, Socket& socket, const char* remoteName, TransferController* controller) {
    return sendFileAs(localPath, socket, remoteName, nullptr, controller);
}

bool serveFileRequest(const MessageHeader& header, Socket& socket, TransferController* controller,
                      const std::string& baseFolder) {
    const FileMessage request(header, socket);
    const PeerPath target = confine(baseFolder, request.name);
    if (!target.refusal.empty()) {
        std::cout << target.refusal << std::endl;
        ErrorReply(kBadArgumentError, target.refusal).send(socket);
        return false;
    }
    // Announced under the name the peer asked for, not under the local path, also when missing.
    return sendFileAs(target.path.c_str(), socket, request.name.c_str(), request.name.c_str(), controller);
}

bool receiveFile(const MessageHeader& header, Socket& socket, TransferController* controller,
                 const std::string& baseFolder) {
    const FileMessage announcement(header, socket);
    std::cout << "Receiving " << announcement.name << ", " << announcement.size << " bytes" << std::endl;
    const PeerPath target = confine(baseFolder, announcement.name);
    std::string refusal = target.refusal;
    // An unreadable announcement is refused rather than taken as an empty file and acknowledged.
    if (refusal.empty() && !announcement.valid) refusal = "the file announcement was refused";
    if (!refusal.empty()) {
        std::cout << "Unable to receive file: " << refusal << std::endl;
        return false;
    }
    ReceiveFileObject download(target.path.c_str(), announcement.size, controller);
    if (!download.ready) {
        std::cout << "Unable to receive file: " << download.errorText << std::endl;
        return false;
    }
    download.ackEnabled = !socket.noAck();
    download.transfer(socket);
    if (download.ready) {
        std::cout << "file received ok" << std::endl;
        return true;
    }
    std::cout << "Error " << download.errorText << ", unable to receive file" << std::endl;
    return false;
}

void getFile(const char* remoteName, Socket& socket, const char* localPath, TransferController* controller) {
    if (remoteName == nullptr) throw DebugException("get file failed", kBadArgumentError, __FILE__, __LINE__);
    FileMessage(kFileRequestType, nullptr, remoteName).send(socket);
    const MessageHeader reply = readHeader(socket);
    if (reply.type != kFileMessageType) failAnswer(reply, socket, "get file failed");
    const FileMessage announcement(reply, socket);
    if (!announcement.valid) throw DebugException("get file failed", kBadArgumentError, __FILE__, __LINE__);
    ReceiveFileObject download(localPath ? localPath : remoteName, announcement.size, controller);
    if (download.ready) download.transfer(socket);
    if (!download.ready) {
        throw DebugException("get file failed: " + download.errorText, kBadArgumentError, __FILE__, __LINE__);
    }
}

bool removeFile(const MessageHeader& header, Socket& socket, const std::string& baseFolder) {
    const FileMessage message(header, socket);
    std::cout << "remove " << message.name << std::endl;
    const PeerPath target = confine(baseFolder, message.name);
    if (!target.refusal.empty()) {
        std::cout << target.refusal << std::endl;
        return false;
    }
    return ::unlink(target.path.c_str()) == 0;
}

}  // namespace orvo
