// Feeds arbitrary bytes, as a peer's stream, to the player-message readers the library keeps beside
// the session's: a header, then the receive side of the message type it names (the file messages, the
// error reply, the requests a server reads). Every reader must fail cleanly on any input. The readers
// the program runs on a server's answers are fuzzed through the session (playersession_fuzz).
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "ComsSettings.h"
#include "ErrorReply.h"
#include "FileMessage.h"
#include "MessageHeader.h"
#include "Replies.h"
#include "Requests.h"
#include "Socket.h"
#include "String.h"

namespace {

void readOne(orvo::Socket& socket) {
    using namespace orvo;
    const MessageHeader header = readHeader(socket);
    switch (header.type) {
        case kFileMessageType:
            FileMessage(header, socket);
            break;
        case kErrorReplyType:
            ErrorReply(header, socket);
            break;
        case kCreateAlbumRequestType:
            CreateAlbumRequest(header, socket);
            break;
        case kCreateArtistRequestType:
            CreateArtistRequest(header, socket);
            break;
        case kAddTrackRequestType:
            AddTrackRequest(header, socket);
            break;
        case kCheckCddbValueRequestType:
            CheckCddbValueRequest(header, socket);
            break;
        case kUpdateGenreRequestType:
            UpdateGenreRequest(header, socket);
            break;
        case kLookupInfoRequestType:
            LookupInfoRequest(header, socket);
            break;
        case kCddbIdReplyType:
            String{socket};
            break;
        default:
            readU32(socket);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 60000) return 0;  // stays within one socket buffer
    orvo::comsSettings().socketTimeoutMs = 50;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
    if (size > 0) (void)::send(fds[1], data, size, MSG_NOSIGNAL);
    ::close(fds[1]);
    orvo::Socket socket(orvo::kStreamSocket, fds[0]);
    for (int i = 0; i < 8; ++i) {
        try {
            readOne(socket);
        } catch (const std::exception&) {
            break;
        }
    }
    return 0;
}
