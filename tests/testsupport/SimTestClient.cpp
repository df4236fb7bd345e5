/*
 * Implements the test client as a blocking TCP socket whose reads first poll for up to kWaitMs, so
 * a silent server fails a test instead of hanging it. The protocol helpers sit on top of it:
 * request builds a packet addressed as the client library does, exchange encodes it, sends it,
 * reads one reply line and decodes it, and listCache pages through an album cache with repeated
 * exchanges. startSim and smallLibrary give the tests a server in 127.0.2.x and a fixed small
 * library.
 */
#include "SimTestClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "LibraryGenerator.h"
#include "RcWire.h"
#include "SimFixture.h"

namespace simtest {

using namespace orvosim;

TestClient::~TestClient() {
    close();
}

int TestClient::connect(const std::string& address, uint16_t port) {
    // Closing first lets one client be reconnected without leaking the earlier socket.
    close();
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return 0;
    // errno is saved before close, which could overwrite it; a failed socket call leaves fd_ at -1
    // and the connect's error is returned.
    int error = errno;
    close();
    return error;
}

bool TestClient::send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may write only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error instead of a SIGPIPE that would end the test process.
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool TestClient::waitReadable(int ms) {
    pollfd p{fd_, POLLIN, 0};
    // End of stream and a reset also make the socket readable, so callers still have to check what
    // recv returns.
    return fd_ >= 0 && ::poll(&p, 1, ms) == 1;
}

bool TestClient::readExact(void* buffer, size_t n) {
    char* out = static_cast<char*>(buffer);
    while (n > 0) {
        // The wait is bounded per receive, not for the whole read, so a slow trickle can take
        // longer than kWaitMs in total.
        if (!waitReadable(kWaitMs)) return false;
        ssize_t got = ::recv(fd_, out, n, 0);
        if (got <= 0) return false;
        out += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

std::string TestClient::readExact(size_t n) {
    std::string out(n, '\0');
    // A failed read gives an empty string, which callers tell apart from success by its size.
    if (n > 0 && !readExact(&out[0], n)) return std::string();
    return out;
}

std::string TestClient::readLine() {
    std::string line;
    char c;
    // Reading one byte at a time consumes nothing past the LF, so the next reply stays intact in
    // the socket. A partial line before a time-out is discarded.
    while (readExact(&c, 1)) {
        line.push_back(c);
        if (c == '\n') return line;
    }
    return std::string();
}

std::string TestClient::readSome() {
    char buffer[512];
    if (!waitReadable(kWaitMs)) return std::string();
    ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    // At most 512 bytes from a single recv; a greeting split across two receives would come back
    // cut short.
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

bool TestClient::waitClosed() {
    char buffer[4096];
    while (waitReadable(kWaitMs)) {
        // Pending data is drained; recv returning 0 (orderly close) or an error (reset) both count
        // as closed.
        if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
    }
    return false;
}

bool TestClient::quietFor(int ms) {
    // Also false when the peer closes, because end of stream makes the socket readable.
    return fd_ >= 0 && !waitReadable(ms);
}

void TestClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void TestClient::reset() {
    if (fd_ < 0) return;
    linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close();
}

std::unique_ptr<SimServer> startSim(SimLibrary lib, FaultPlan faults, SimOptions options) {
    // The 2 selects the 127.0.2.x range.
    return simfixture::startSim(2, std::move(lib), std::move(faults), std::move(options));
}

SimPacket request(const std::string& cmd, std::vector<SimParam> params, char seq) {
    SimPacket p;
    p.source = "GatewayConnection";
    p.dest = "server";
    p.outSeq = seq;
    p.cmd = cmd;
    p.params = std::move(params);
    return p;
}

SimPacket exchange(TestClient& client, const SimPacket& req) {
    std::string text;
    SimPacket reply;
    if (!rcEncode(req, 2, &text) || !client.send(text)) return reply;
    std::string line = client.readLine();
    // A reply line longer than the RC receive limit fails the test without stopping it.
    EXPECT_LE(line.size(), kRcReceivePacketLimit);
    // A reply that does not parse gives a default packet, so its cmd is empty.
    if (!rcParse(line, &reply)) reply = SimPacket();
    return reply;
}

std::string openAlbumCache(TestClient& client) {
    SimPacket open = exchange(client, request("SEARCH", {{"CACHE", ""}, {"OPEN", "MEDIA"}}));
    return open.tagAt(4, "MARKER") ? open.params[4].value : std::string();
}

std::vector<SimParam> listCache(TestClient& client, const std::string& marker, size_t* pages) {
    std::vector<SimParam> entries;
    for (uint32_t done = 0;;) {
        std::vector<SimParam> params{{"CACHE", ""}, {"LIST", ""}, {"MARKER", marker}};
        // FROM is 1-based and is left out of the first request. For example, after a first page of
        // 3 entries the next request asks FROM=4 FOR=999996.
        if (done > 0) params.push_back({"FROM", std::to_string(done + 1)});
        params.push_back({"FOR", std::to_string(999999 - done)});
        SimPacket reply = exchange(client, request("SEARCH", params));
        ++*pages;
        EXPECT_TRUE(reply.tagAt(1, "SEARCH") && reply.tagAt(4, "MARKER") && reply.tagAt(6, "FOR"));
        if (!reply.tagAt(6, "FOR")) return entries;
        uint32_t n = std::stoul(reply.params[6].value);
        EXPECT_EQ(reply.params[5].value, std::to_string(done + 1));
        bool eof = reply.params.back().tag == "EOF";
        // A page has 7 leading parameters, 5 per entry and a trailing EOF on the last page. For
        // example, 3 entries on a final page give 7 + 15 + 1 = 23.
        EXPECT_EQ(reply.params.size(), 7 + 5 * n + (eof ? 1 : 0));
        // A page shorter than its count claims ends the listing, so the slice below stays in
        // bounds.
        if (reply.params.size() < 7 + 5 * n) return entries;
        entries.insert(entries.end(), reply.params.begin() + 7, reply.params.begin() + 7 + 5 * n);
        done += n;
        // The listing also ends on a page of zero entries, so a server that never sends EOF cannot
        // keep the loop going.
        if (eof || n == 0) return entries;
    }
}

std::vector<std::string> paramTexts(const SimPacket& p) {
    std::vector<std::string> out;
    for (const SimParam& param : p.params) out.push_back(param.tag + "=" + param.value);
    return out;
}

PmWriter message(uint8_t type, uint8_t rev) {
    return PmWriter(0, rev, type);
}

SimLibrary smallLibrary() {
    SimLibrary lib;
    uint32_t artist = lib.createArtist("Art <1>");
    uint32_t a1 = lib.createAlbum("First", "0badcafe", "Rock", "", artist);
    uint32_t a2 = lib.createAlbum("Second \xE9", "", "Jazz", "", artist);
    for (uint32_t album : {a1, a2}) {
        for (int j = 1; j <= 3; ++j) {
            // The length depends on both the track and the album id, so no two tracks share a
            // size. For example, track 2 of an album with id 9 gets 200 + 2 = 202 bytes of 'c'.
            std::string media(100 * j + album % 7, static_cast<char>('a' + j));
            lib.addTrack(album, "T" + std::to_string(j), 3, 60 * j, media);
        }
    }
    // The second album's second track is the one left without media.
    SimTrack* silent = &lib.albums[1].tracks[1];
    silent->hasMedia = false;
    silent->media.clear();
    return lib;
}

}  // namespace simtest
