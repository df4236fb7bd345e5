// The simulated servers of a benchmark program, in a process of their own. SimHost::Start forks it
// at the start of main, before any thread; it runs every server the benchmarks ask for with an
// allocator that keeps what is freed for the next allocation (one arena, blocks of up to 32 MiB from
// the heap, no trimming), so that a destination stores an upload into memory it used before, as a
// server that has been running does: on some virtual machines the first touch of memory the kernel
// hands out anew costs more than moving the bytes (on one, in 4 KiB pages, 50 times what writing it
// again costs). The benchmark process, and lodkit in it or as a program of its own, keep the
// allocator as it comes. Requests and answers go over a socket pair, one line each.
// Main thread only; the host serves one request at a time.
#pragma once

#include <malloc.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LibraryGenerator.h"
#include "SimServer.h"

namespace bench {

// The bytes of every track's media in lib.
inline uint64_t MediaBytes(const orvosim::SimLibrary& lib) {
    uint64_t bytes = 0;
    for (const orvosim::SimAlbum& album : lib.albums)
        for (const orvosim::SimTrack& t : album.tracks) bytes += t.media.size();
    return bytes;
}

class SimHost {
  public:
    // Forks the host process. REQUIRES: no thread has started, and it is called once.
    static void Start() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
        const pid_t pid = ::fork();
        if (pid < 0) std::abort();
        if (pid == 0) {
            ::close(fds[0]);
            ::_exit(Serve(fds[1]));
        }
        ::close(fds[1]);
        Get().fd_ = fds[0];
        Get().pid_ = pid;
    }
    static SimHost& Get() {
        static SimHost host;
        return host;
    }

    // A server of the library of shape (generated, every track with media) on the first free
    // address of range ("127.0.30."), from .254 down; with empty, a library with no albums whose
    // ids start above the generated ones. A server with no albums, or one given a serial number
    // (no blanks), is a destination: its serial number is not the generated source's, so a clone
    // does not take it for its source. Its address, or "" when none was free.
    std::string StartServer(const std::string& range, const orvosim::LibraryShape& shape, bool empty = false,
                            const std::string& serial = "") {
        std::ostringstream request;
        request << (empty ? "empty " : "generate ") << range << ' ' << shape.albums << ' '
                << shape.tracksPerAlbum << ' ' << shape.bytesPerTrack << ' ' << shape.seed << ' '
                << (serial.empty() ? (empty ? "DST00000001" : "-") : serial);
        const std::string answer = Ask(request.str());
        return answer == "-" ? "" : answer;
    }
    // The number of albums of the server at address and the bytes of their tracks' media.
    void Holds(const std::string& address, size_t* albums, uint64_t* bytes) {
        std::istringstream answer(Ask("holds " + address));
        *albums = 0;
        *bytes = 0;
        answer >> *albums >> *bytes;
    }
    // Stops the server at address and frees its library.
    void StopServer(const std::string& address) { Ask("stop " + address); }
    // Has the host touch and free bytes of memory, so that the first destination of a benchmark
    // stores into memory used before, as every later one does.
    void Warm(uint64_t bytes) { Ask("warm " + std::to_string(bytes)); }

    ~SimHost() {
        if (fd_ < 0) return;
        ::close(fd_);  // the host stops its servers and ends
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

  private:
    SimHost() = default;

    std::string Ask(const std::string& request) {
        const std::string line = request + "\n";
        if (fd_ < 0 ||
            ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            std::abort();
        std::string answer;
        char c = 0;
        while (::read(fd_, &c, 1) == 1 && c != '\n') answer += c;
        if (c != '\n') std::abort();  // the host is gone
        return answer;
    }

    // The host's loop: one request a line, until the benchmark process closes its end.
    static int Serve(int fd) {
        ::mallopt(M_ARENA_MAX, 1);
        ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
        ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
        std::map<std::string, std::unique_ptr<orvosim::SimServer>> servers;
        FILE* in = ::fdopen(fd, "r");
        char buffer[256];
        while (in != nullptr && std::fgets(buffer, sizeof buffer, in) != nullptr) {
            std::istringstream request(buffer);
            std::string verb, what;
            request >> verb >> what;
            std::string answer = "-";
            if (verb == "generate" || verb == "empty") {
                orvosim::LibraryShape shape;
                std::string serial;
                request >> shape.albums >> shape.tracksPerAlbum >> shape.bytesPerTrack >> shape.seed >>
                    serial;
                shape.allMedia = true;
                orvosim::SimLibrary lib;
                lib.nextAlbum = 100000;  // an empty library's albums get ids of their own
                if (verb == "generate") lib = orvosim::generateLibrary(shape);
                if (!serial.empty() && serial != "-") lib.serialNumber = serial;
                for (int n = 254; n > 0 && answer == "-"; --n) {
                    orvosim::SimOptions options;
                    options.address = what + std::to_string(n);
                    if (servers.count(options.address) != 0) continue;
                    auto server = std::make_unique<orvosim::SimServer>(options, lib);
                    std::string error;
                    if (!server->start(&error)) continue;
                    servers[options.address] = std::move(server);
                    answer = options.address;
                }
            } else if (verb == "holds" && servers.count(what) != 0) {
                servers[what]->inspect([&answer](const orvosim::SimLibrary& lib) {
                    answer = std::to_string(lib.albums.size()) + " " + std::to_string(MediaBytes(lib));
                });
            } else if (verb == "stop") {
                servers.erase(what);
                answer = "ok";
            } else if (verb == "warm") {
                std::vector<std::unique_ptr<char[]>> blocks;
                for (uint64_t done = 0, total = std::strtoull(what.c_str(), nullptr, 10); done < total;
                     done += kWarmBlock) {
                    blocks.emplace_back(new char[kWarmBlock]);
                    std::memset(blocks.back().get(), 1, kWarmBlock);
                }
                answer = "ok";
            }
            answer += "\n";
            if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(answer.size()))
                break;
        }
        servers.clear();
        return 0;
    }

    static constexpr size_t kWarmBlock = 4 << 20;
    int fd_ = -1;
    pid_t pid_ = -1;
};

// A server of the host, stopped when the object goes.
class HostedServer {
  public:
    HostedServer(const std::string& range, const orvosim::LibraryShape& shape, bool empty = false,
                 const std::string& serial = "")
        : address_(SimHost::Get().StartServer(range, shape, empty, serial)) {}
    ~HostedServer() { Stop(); }
    HostedServer(const HostedServer&) = delete;
    HostedServer& operator=(const HostedServer&) = delete;

    // False when no address was free.
    explicit operator bool() const { return !address_.empty(); }
    const std::string& address() const { return address_; }
    void Holds(size_t* albums, uint64_t* bytes) const { SimHost::Get().Holds(address_, albums, bytes); }
    void Stop() {
        if (!address_.empty()) SimHost::Get().StopServer(address_);
        address_.clear();
    }
    // Whether the server holds every album of lib with all their bytes; stops it either way, so
    // that its memory is free before a floor runs.
    bool StopHoldingAllOf(const orvosim::SimLibrary& lib) {
        size_t albums = 0;
        uint64_t bytes = 0;
        Holds(&albums, &bytes);
        Stop();
        return albums == lib.albums.size() && bytes == MediaBytes(lib);
    }

  private:
    std::string address_;
};

}  // namespace bench
