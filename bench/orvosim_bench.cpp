// Throughput of the simulated server over loopback: paging a large album list, downloading a track
// file in chunks, and the requests a client makes of each album, whose cost must not grow with the
// library.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "LibraryGenerator.h"
#include "PmSession.h"
#include "PmWire.h"
#include "RcWire.h"
#include "SimServer.h"

namespace {

using namespace orvosim;

// The servers of this benchmark listen on free addresses of this loopback range.
constexpr const char* kRange = "127.0.32.";

// A blocking loopback connection that reads whole lines and exact byte counts.
class Conn : public ByteSource {
  public:
    Conn(const std::string& address, uint16_t port) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) fd_ = -1;
    }
    ~Conn() override {
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    bool send(const std::string& s) {
        return ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL) == ssize_t(s.size());
    }
    bool readExact(void* buffer, size_t n) override {
        char* out = static_cast<char*>(buffer);
        while (n > 0) {
            if (pos_ == buffer_.size() && !fill()) return false;
            size_t take = std::min(n, buffer_.size() - pos_);
            std::memcpy(out, buffer_.data() + pos_, take);
            pos_ += take;
            out += take;
            n -= take;
        }
        return true;
    }
    std::string line() {
        std::string s;
        for (;;) {
            if (pos_ == buffer_.size() && !fill()) return s;
            size_t lf = buffer_.find('\n', pos_);
            size_t end = lf == std::string::npos ? buffer_.size() : lf + 1;
            s.append(buffer_, pos_, end - pos_);
            pos_ = end;
            if (lf != std::string::npos) return s;
        }
    }

  private:
    bool fill() {
        char chunk[65536];
        ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0) return false;
        buffer_.assign(chunk, size_t(got));
        pos_ = 0;
        return true;
    }
    int fd_ = -1;         // the connection
    std::string buffer_;  // bytes received and not yet handed out, from pos_
    size_t pos_ = 0;
};

SimPacket ask(Conn& c, const std::string& cmd, std::vector<SimParam> params) {
    SimPacket req;
    req.source = "GatewayConnection";
    req.dest = "server";
    req.outSeq = 'A';
    req.cmd = cmd;
    req.params = std::move(params);
    std::string text;
    SimPacket reply;
    if (rcEncode(req, 2, &text) && c.send(text)) rcParse(c.line(), &reply);
    return reply;
}

void BM_ListAlbums(benchmark::State& state) {
    auto server = bench::StartSim(kRange, generateLibrary({uint32_t(state.range(0)), 1, 1}));
    if (!server) return state.SkipWithError("no free loopback address");
    Conn rc(server->options().address, 6789);
    if (!rc.ok()) return state.SkipWithError("cannot connect");
    for (auto _ : state) {
        std::string marker = ask(rc, "SEARCH", {{"CACHE", ""}, {"OPEN", "MEDIA"}}).params.at(4).value;
        for (uint32_t done = 0;;) {
            SimPacket page =
                ask(rc, "SEARCH",
                    {{"CACHE", ""}, {"LIST", ""}, {"MARKER", marker}, {"FROM", std::to_string(done + 1)}});
            done += std::stoul(page.params.at(6).value);
            if (page.params.back().tag == "EOF") break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListAlbums)->Arg(1000);

void BM_DownloadTrack(benchmark::State& state) {
    SimLibrary lib = generateLibrary({1, 1, uint32_t(state.range(0))});
    uint32_t id = lib.albums[0].tracks[0].id;
    auto server = bench::StartSim(kRange, lib);
    if (!server) return state.SkipWithError("no free loopback address");
    Conn pm(server->options().address, 6732);
    PmReader reader(pm);
    std::string greeting;
    if (!pm.ok() || !reader.raw(std::string(kPmGreeting).size(), &greeting))
        return state.SkipWithError("no greeting");
    for (auto _ : state) {
        pm.send(PmWriter(0, 2, pm::kTrackFileRequest).u32(id).bytes());
        PmHeader h;
        uint32_t size = 0, length = 0;
        reader.header(&h);
        reader.u32(&size);
        std::string chunk;
        for (uint32_t got = 0; got < size; got += length) {
            reader.header(&h);
            reader.u32(&length);
            reader.raw(length, &chunk);
        }
        pm.send(PmWriter(0, 2, pm::kAck).bytes());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DownloadTrack)->Arg(1 << 20)->Arg(16 << 20);

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A round of the requests a Clone or Backup makes of one album, each naming things by id: its CDDB id
// and whether another album's is there (player messages), its track list and its last track's
// details (remote control). The albums are taken in turn over the whole library, so the time of a
// round at 2000 and at 8000 albums shows whether a request's cost grows with the library;
// sim_cpu_us is the server's CPU for a round (the process's beyond the benchmark's own thread).
void BM_AlbumRequests(benchmark::State& state) {
    const uint32_t albums = uint32_t(state.range(0));
    SimLibrary lib = generateLibrary({albums, 12, 16});
    auto server = bench::StartSim(kRange, lib);
    if (!server) return state.SkipWithError("no free loopback address");
    Conn rc(server->options().address, 6789), pm(server->options().address, 6732);
    PmReader reader(pm);
    std::string text;
    if (!rc.ok() || !pm.ok() || !reader.raw(std::string(kPmGreeting).size(), &text))
        return state.SkipWithError("cannot connect");
    size_t next = 0;
    const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID),
                 ownStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        const SimAlbum& album = lib.albums[next];
        const SimAlbum& other = lib.albums[(next + albums / 2) % albums];
        next = (next + 7919) % albums;  // a prime stride: every album, in no order of the list
        PmHeader h;
        uint32_t status = 0;
        pm.send(PmWriter(0, 2, pm::kCddbIdRequest).u32(album.id).bytes());
        if (!reader.header(&h) || !reader.str(&text)) return state.SkipWithError("no CDDB id");
        pm.send(PmWriter(0, 2, pm::kCheckCddb).str(other.cddbId.empty() ? "0badcafe" : other.cddbId).bytes());
        if (!reader.header(&h) || !reader.u32(&status)) return state.SkipWithError("no CDDB check");
        SimPacket page = ask(
            rc, "SEARCH",
            {{"MEDIA", ""}, {"ID", std::to_string(album.id)}, {"TRACK", ""}, {"FROM", "1"}, {"FOR", "20"}});
        SimPacket details = ask(rc, "TRACK", {{"ID", std::to_string(album.tracks.back().id)}, {"FULL", ""}});
        if (page.params.empty() || details.params.empty()) return state.SkipWithError("no reply");
    }
    const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart,
                 own = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - ownStart;
    state.counters["sim_cpu_us"] = 1e6 * (process - own) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_AlbumRequests)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
