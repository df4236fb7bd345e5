#include "FileHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <limits>
#include <utility>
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

// A descriptor, closed when it goes unless released.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// What a helper does with a file a peer names.
enum class Use {
    check,  // nothing: the name is only checked, the file may be missing
    read,   // reads it; a missing file is created empty
    write,  // writes it, created when missing and emptied once accepted
};

// A file a peer named, opened once inside the base folder, or why it is refused.
struct PeerFile {
    Descriptor fd;         // open when accepted for reading or writing
    std::string path;      // the file's path, for the lines printed
    std::string refusal;   // empty when accepted
    bool created = false;  // it was missing and has been created empty
    uint64_t size = 0;     // the size of the file opened for reading
};

// The refusal of the file a peer named, and why.
std::string refused(const std::string& name, const std::string& why) {
    return "File name \"" + name + "\" refused: " + why;
}

// Which names a peer may use: a plain file name, no longer than a file name can be.
std::string nameRefusal(const std::string& name) {
    if (name.empty()) return "File name refused: the name is empty";
    const char* why = nullptr;
    if (name[0] == '/') {
        why = "an absolute path";
    } else if (name.find_first_of("/\\") != std::string::npos) {
        why = "it holds a folder separator";
    } else if (name == "." || name == "..") {
        why = "it names a folder";
    } else if (name.size() > NAME_MAX) {
        why = "the name is too long";
    }
    return why ? refused(name, why) : std::string();
}

// Why a file found under a name is refused: anything but a regular file with one link, which
// could lead outside the base folder (a link) or block (a FIFO, a device).
const char* fileRefusal(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    if (info.st_nlink != 1) return "it has more than one link";
    return nullptr;
}

// Opens name in the folder open on base, following no link and waiting on no FIFO; to read, a
// missing file is created empty (and created set). -1 with errno when it cannot.
int openEntry(int base, const std::string& name, Use use, bool& created) {
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (use == Use::write) return ::openat(base, name.c_str(), flags | O_WRONLY | O_CREAT, 0600);
    const int fd = ::openat(base, name.c_str(), flags | O_RDONLY);
    if (fd >= 0 || errno != ENOENT) return fd;
    const int made = ::openat(base, name.c_str(), flags | O_RDONLY | O_CREAT | O_EXCL, 0600);
    created = made >= 0;
    return made;
}

// Why name could not be opened in the folder open on base (error): what is there, when that is a
// link, a folder or a FIFO without a reader; else the system's text.
std::string openRefusal(int base, const std::string& name, int error) {
    struct stat info {};
    const bool found = ::fstatat(base, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    const char* why = found ? fileRefusal(info) : nullptr;
    return why ? why : std::strerror(error);
}

// Opens name inside baseFolder once, relative to the folder's descriptor, and accepts what it
// opened only when that is a regular file with one link; a file to write is emptied only then.
PeerFile openInBase(const std::string& baseFolder, const std::string& name, Use use) {
    PeerFile file;
    file.path = baseFolder + "/" + name;
    file.refusal = nameRefusal(name);
    if (!file.refusal.empty()) return file;
    auto refuse = [&file, &name](const std::string& why) {
        file.fd = Descriptor();
        file.refusal = refused(name, why);
        return std::move(file);
    };
    const Descriptor base(::open(baseFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (base.get() < 0) return refuse(std::string("the base folder: ") + std::strerror(errno));
    struct stat info {};
    if (use == Use::check) {
        if (::fstatat(base.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? std::move(file) : refuse(std::strerror(errno));
    } else {
        file.fd = Descriptor(openEntry(base.get(), name, use, file.created));
        if (file.fd.get() < 0) return refuse(openRefusal(base.get(), name, errno));
        if (::fstat(file.fd.get(), &info) != 0) return refuse(std::strerror(errno));
    }
    if (const char* why = fileRefusal(info)) return refuse(why);
    if (use == Use::check) return file;
    const int mode = ::fcntl(file.fd.get(), F_GETFL);
    if (mode < 0 || ::fcntl(file.fd.get(), F_SETFL, mode & ~O_NONBLOCK) != 0)
        return refuse(std::strerror(errno));
    if (use == Use::write && ::ftruncate(file.fd.get(), 0) != 0) return refuse(std::strerror(errno));
    file.size = static_cast<uint64_t>(info.st_size);
    return file;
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

// Announces the missing file at localPath, created empty, under its local path. False when even that
// cannot be announced.
bool announceEmptyFile(const char* localPath, Socket& socket) {
    createEmptyFile(localPath);
    std::cout << "created empty file " << localPath << std::endl;
    FileMessage announcement(kFileMessageType, localPath, nullptr);
    if (!announcement.valid) {
        std::cout << "Unable to send " << localPath << std::endl;
        return false;
    }
    announcement.send(socket);
    return true;
}

// After its announcement: sends the file of upload; false, with the reason printed, when it could
// not be opened or the controller stopped it.
bool sendAnnounced(SendFileObject& upload, const std::string& path, Socket& socket) {
    std::cout << "Sending " << path << ", " << upload.fileSize << " bytes" << std::endl;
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
    if (localPath == nullptr) {
        std::cout << "Unable to send " << std::endl;
        return false;
    }
    FileMessage announcement(kFileMessageType, localPath, remoteName);
    if (announcement.valid) {
        announcement.send(socket);
    } else if (!announceEmptyFile(localPath, socket)) {
        return false;
    }
    SendFileObject upload(localPath, announcement.valid ? announcement.size : 0, controller);
    return sendAnnounced(upload, localPath, socket);
}

bool serveFileRequest(const MessageHeader& header, Socket& socket, TransferController* controller,
                      const std::string& baseFolder) {
    const FileMessage request(header, socket);
    PeerFile file = openInBase(baseFolder, request.name, Use::read);
    if (file.refusal.empty() && file.size > std::numeric_limits<uint32_t>::max())
        file.refusal = refused(request.name, "the file is too large to announce");
    if (!file.refusal.empty()) {
        std::cout << file.refusal << std::endl;
        ErrorReply(kBadArgumentError, file.refusal).send(socket);
        return false;
    }
    if (file.created) std::cout << "created empty file " << file.path << std::endl;
    // Announced under the name the peer asked for, not under the local path, also when missing.
    FileMessage announcement(kFileMessageType, nullptr, request.name.c_str());
    announcement.size = static_cast<uint32_t>(file.size);
    announcement.send(socket);
    SendFileObject upload(file.fd.release(), file.path, announcement.size, controller);
    return sendAnnounced(upload, file.path, socket);
}

bool receiveFile(const MessageHeader& header, Socket& socket, TransferController* controller,
                 const std::string& baseFolder) {
    const FileMessage announcement(header, socket);
    std::cout << "Receiving " << announcement.name << ", " << announcement.size << " bytes" << std::endl;
    // An unreadable announcement is refused rather than taken as an empty file and acknowledged.
    std::string refusal = nameRefusal(announcement.name);
    if (refusal.empty() && !announcement.valid) refusal = "the file announcement was refused";
    PeerFile file;
    if (refusal.empty()) {
        // An empty file is not created: only its name is checked.
        file = openInBase(baseFolder, announcement.name, announcement.size > 0 ? Use::write : Use::check);
        refusal = file.refusal;
    }
    if (!refusal.empty()) {
        std::cout << "Unable to receive file: " << refusal << std::endl;
        return false;
    }
    ReceiveFileObject download(file.fd.release(), file.path, announcement.size, controller);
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
    const PeerFile file = openInBase(baseFolder, message.name, Use::check);
    if (!file.refusal.empty()) {
        std::cout << file.refusal << std::endl;
        return false;
    }
    // A link swapped in since the check is itself what goes: unlink follows no link.
    return ::unlink(file.path.c_str()) == 0;
}

}  // namespace orvo
