// Plays a server's side of a player-message session from arbitrary bytes. A loopback listener on port
// 6732 accepts the session's connection, sends the input's first 256 bytes as the greeting and, once
// the session has asked its first question, the rest; then it reads whatever the session sends until
// it closes. The session runs the operations the program runs on its servers, in the order of a
// clone: the revision (free space), a track file download (its reply, then the chunks: heads, lengths
// and bytes; the acknowledgement goes back), the CDDB identifier, the check, the free space, the
// artist, album and lookup replies, a track upload's id and acknowledgement, and the close. Every
// answer must come back as a result, never as a fault or an exception; a download that succeeds must
// have written exactly the bytes of the chunks the input holds and left the answer after them whole.
#include <sys/socket.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "ComsSettings.h"
#include "FuzzFiles.h"
#include "FuzzPeer.h"
#include "MessageHeader.h"
#include "PlayerSession.h"
#include "String.h"
#include "TransferController.h"

namespace {

constexpr size_t kGreeting = orvo::kGreetingSize;

// A file of this process's, removed when the process ends.
struct ScratchFile {
    std::string path;
    ~ScratchFile() { std::remove(path.c_str()); }
};

// The server's side: accepts one connection (giving up once `done` is set without one), sends the
// input in two parts around the session's first request, then drains the connection to its end.
void serve(int listener, const uint8_t* data, size_t size, const std::atomic<bool>& done) {
    const int fd = fuzzpeer::Accept(listener, done);
    if (fd < 0) return;
    char scratch[4096];
    const size_t greeting = size < kGreeting ? size : kGreeting;
    if (fuzzpeer::SendAll(fd, data, greeting) && size > greeting &&
        ::recv(fd, scratch, sizeof scratch, 0) > 0)
        fuzzpeer::SendAll(fd, data + greeting, size - greeting);
    fuzzpeer::Finish(fd);
}

struct Reader {
    const uint8_t* at;
    const uint8_t* end;
    bool has(size_t n) const { return static_cast<size_t>(end - at) >= n; }
    uint8_t type() {
        const uint8_t t = at[3];
        at += 4;
        return t;
    }
    uint32_t u32() {
        const uint32_t v = orvo::u32From(at);
        at += 4;
        return v;
    }
};

// What a download that succeeded must have written, and where the stream goes on after it.
struct Download {
    std::string bytes;  // those of the chunks
    Reader rest;        // the bytes after the last chunk
};

// The download the input holds after the greeting: the free space reply, the track file reply and its
// chunks. Aborts when the input cannot hold one.
Download downloaded(const uint8_t* data, size_t size) {
    Reader in{data + kGreeting, data + size};
    if (!in.has(16) || in.type() != orvo::kFreeSpaceReplyType) std::abort();
    in.u32();
    if (in.type() != orvo::kTrackFileReplyType) std::abort();
    std::string bytes;
    for (uint32_t left = in.u32(); left > 0;) {
        if (!in.has(8) || in.type() != orvo::kFileDataType) std::abort();
        const uint32_t length = in.u32();
        if (length == 0 || length > left || !in.has(length)) std::abort();
        bytes.append(reinterpret_cast<const char*>(in.at), length);
        in.at += length;
        left -= length;
    }
    return {bytes, in};
}

// The identifier a CDDB identifier reply at the start of `in` gives to a buffer of `room` bytes; false
// when there is no such reply whole or it gives none (an error word, too long for the buffer).
bool cddbReply(Reader in, size_t room, std::string* id) {
    if (!in.has(8) || in.type() != orvo::kCddbIdReplyType) return false;
    const uint32_t length = in.u32();
    if (length > orvo::kStringReadLimit || !in.has(length)) return false;
    *id = std::string(reinterpret_cast<const char*>(in.at), length).c_str();  // to its first zero
    return id->size() < room && *id != "MERR_BADTYPE" && *id != "MERR_NOTFOUND";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // A wait only ever ends the session when the input has run out, and then at once (the peer has
    // closed its side): the time-out is a guard, not part of a verdict.
    static const bool ready = (orvo::comsSettings().socketTimeoutMs = 5000, true);
    (void)ready;
    static fuzzpeer::Listener listener(orvo::kPlayerPort);
    static const ScratchFile track{fuzzfiles::PathFor("-track")};
    static const ScratchFile upload{[] {
        const std::string path = fuzzfiles::PathFor("-upload");
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) std::abort();
        for (int i = 0; i < 300; ++i) std::fputc(i * 7, out);
        std::fclose(out);
        return path;
    }()};

    std::atomic<bool> done{false};
    std::thread server(serve, listener.fd, data, size, std::cref(done));
    bool gotFile = false;
    char cddbId[64];
    int cddbResult = -1;
    {
        orvo::PlayerSession session;
        orvo::ServerInfo peer;
        peer.address = listener.address;
        // The program's steps and a wait far beyond any delay of a busy machine.
        orvo::TransferController controller(100, 5000);
        if (session.connect(peer) == orvo::PlayerSession::kOk) {
            gotFile = session.getTrackFile(track.path.c_str(), 7, &controller);
            cddbResult = session.getCddbId(3, cddbId, sizeof cddbId);
            session.checkCddb("7A0B1C2D");
            uint32_t kib = 0;
            session.getFreeSpace(&kib);
            const uint32_t artist = session.createArtist("Artist", "Artist");
            const uint32_t album = session.createAlbum("Album", "Album", "7A0B1C2D", "Rock", "", artist);
            session.setLookupInfo(album, "7A0B1C2D", 1);
            session.addTrack(album, "Track", "Track", upload.path.c_str(), artist, 1, 300, 10, false,
                             &controller);
            session.close();
        }
    }
    done = true;
    server.join();
    if (gotFile) {
        // The file holds the chunks' bytes, and the download read no byte of the answer after them.
        const Download download = downloaded(data, size);
        if (fuzzfiles::Contents(track.path) != download.bytes) std::abort();
        std::string id;
        if (cddbReply(download.rest, sizeof cddbId, &id) &&
            (cddbResult != orvo::PlayerSession::kOk || id != cddbId))
            std::abort();
    }
    std::remove(track.path.c_str());
    return 0;
}
