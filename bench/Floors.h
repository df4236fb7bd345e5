// The floors the command benchmarks are measured against: the same bytes moved the plainest way the
// command's work allows. A track comes down a loopback TCP connection from a sender thread into a
// temporary file and goes up another to a receiver thread that keeps it in memory (Clone); comes
// down into a file and is RC4-encrypted into another (Backup); or is decrypted from its encrypted
// file into a temporary one that goes up (Restore). No protocol, no server, one connection per
// direction; or, for many small tracks (CloneFloorPerTrackSeconds), with the exchange lodkit has
// for each: down a connection of its own, greeted and asked, up its album's one connection, asked;
// two log lines, a progress line, and its album folder's removal tried after its file is deleted. Each
// returns the seconds taken, or a negative value when a step failed. With inChild, the copying runs in a
// child process, as the shipped program does beside servers of another process (a switch between processes
// can cost more than one between threads). Main thread only (each starts and joins its own threads).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Rc4Key.h"
#include "SimLibrary.h"

namespace bench {

namespace floor_detail {

using Clock = std::chrono::steady_clock;
constexpr size_t kPiece = 64 * 1024;  // one read or write

inline bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

inline bool SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A connected loopback TCP pair on address (any port): fds[0] the connecting end, fds[1] accepted.
inline bool LoopbackPair(const std::string& address, int fds[2]) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
    socklen_t length = sizeof where;
    bool ok = ::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
              ::listen(listener, 1) == 0 &&
              ::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length) == 0;
    fds[0] = ok ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    ok = ok && ::connect(fds[0], reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    fds[1] = ok ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    ::close(listener);
    if (fds[1] >= 0) return true;
    if (fds[0] >= 0) ::close(fds[0]);
    return false;
}

// Receives size bytes from fd into a new file at path; false on a failure.
inline bool ReceiveToFile(int fd, uint64_t size, const std::string& path, std::vector<char>& buffer) {
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    for (uint64_t left = size; ok && left > 0;) {
        const ssize_t got = ::recv(fd, buffer.data(), left < buffer.size() ? left : buffer.size(), 0);
        ok = got > 0 && WriteAll(out, buffer.data(), static_cast<size_t>(got));
        left -= ok ? static_cast<uint64_t>(got) : 0;
    }
    return out >= 0 && ::close(out) == 0 && ok;
}

// Sends the file at path over fd; false on a failure.
inline bool SendFile(int fd, const std::string& path, std::vector<char>& buffer) {
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = in >= 0;
    for (ssize_t got; ok && (got = ::read(in, buffer.data(), buffer.size())) != 0;)
        ok = got > 0 && SendAll(fd, buffer.data(), static_cast<size_t>(got));
    if (in >= 0) ::close(in);
    return ok;
}

// RC4 of the file at from into a new file at to, with password's first 5 bytes as the key (any
// 40-bit key costs the same).
inline bool Rc4File(const std::string& from, const std::string& to, const std::string& password,
                    std::vector<char>& buffer) {
    uint8_t key[16] = {};
    for (size_t i = 0; i < 5 && i < password.size(); ++i) key[i] = static_cast<uint8_t>(password[i]);
    platform::Rc4Key rc4(key, sizeof key);
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = in >= 0 && out >= 0;
    for (ssize_t got; ok && (got = ::read(in, buffer.data(), buffer.size())) != 0;) {
        ok = got > 0;
        if (!ok) break;
        rc4.Transform(reinterpret_cast<uint8_t*>(buffer.data()), static_cast<size_t>(got));
        ok = WriteAll(out, buffer.data(), static_cast<size_t>(got));
    }
    if (in >= 0) ::close(in);
    if (out >= 0) ok = ::close(out) == 0 && ok;
    return ok;
}

inline double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Feeds every track's bytes down fd, in order.
inline void Serve(int fd, const orvosim::SimLibrary& lib) {
    for (const orvosim::SimAlbum& album : lib.albums)
        for (const orvosim::SimTrack& t : album.tracks)
            if (t.hasMedia && !SendAll(fd, t.media.data(), t.media.size())) return;
}

// Takes a track of size bytes from fd into memory, through piece, as a server that keeps it would;
// whether it came whole.
inline bool KeepTrack(int fd, uint64_t size, std::vector<char>& piece) {
    std::string track;
    track.reserve(size);
    for (uint64_t left = size; left > 0;) {
        const ssize_t got = ::recv(fd, piece.data(), left < piece.size() ? left : piece.size(), 0);
        if (got <= 0) return false;
        track.append(piece.data(), static_cast<size_t>(got));
        left -= static_cast<uint64_t>(got);
    }
    return true;
}

// Takes the tracks of sizes from fd into memory, one after another.
inline void Keep(int fd, const std::vector<uint64_t>& sizes) {
    std::vector<char> piece(kPiece);
    for (uint64_t size : sizes)
        if (!KeepTrack(fd, size, piece)) return;
}

// Runs work here or, with inChild, in a child process; whether it succeeded. In a child of this
// threaded process, work makes plain system calls only.
inline bool RunHereOrInChild(bool inChild, const std::function<bool()>& work) {
    if (!inChild) return work();
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(work() ? 0 : 1);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The encrypted files of the Backup floor in folder: "0.enc", "1.enc" ...
inline std::vector<std::string> EncryptedNames(const std::string& folder, size_t count) {
    std::vector<std::string> names;
    for (size_t n = 0; n < count; ++n) names.push_back(folder + "/" + std::to_string(n) + ".enc");
    return names;
}

inline std::vector<uint64_t> Sizes(const orvosim::SimLibrary& lib) {
    std::vector<uint64_t> sizes;
    for (const orvosim::SimAlbum& album : lib.albums)
        for (const orvosim::SimTrack& t : album.tracks)
            if (t.hasMedia) sizes.push_back(t.media.size());
    return sizes;
}

// A listening loopback TCP socket on address (any port), and where it listens; -1 on a failure.
inline int Listener(const std::string& address, sockaddr_in* where) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    *where = sockaddr_in{};
    where->sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &where->sin_addr);
    socklen_t length = sizeof *where;
    if (::bind(listener, reinterpret_cast<sockaddr*>(where), sizeof *where) == 0 &&
        ::listen(listener, 8) == 0 &&
        ::getsockname(listener, reinterpret_cast<sockaddr*>(where), &length) == 0)
        return listener;
    ::close(listener);
    return -1;
}

inline bool ReceiveAll(int fd, char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// What the per-track floor's source and copier say before each track: the greeting and the request.
constexpr size_t kGreeting = 256;
constexpr size_t kRequest = 32;

// Serves every track of lib on a connection of its own from listener: greets, takes the request,
// sends the track, closes.
inline void ServePerTrack(int listener, const orvosim::SimLibrary& lib) {
    char greeting[kGreeting] = {}, request[kRequest];
    for (const orvosim::SimAlbum& album : lib.albums) {
        for (const orvosim::SimTrack& t : album.tracks) {
            if (!t.hasMedia) continue;
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            const bool ok = SendAll(fd, greeting, sizeof greeting) &&
                            ReceiveAll(fd, request, sizeof request) &&
                            SendAll(fd, t.media.data(), t.media.size());
            ::close(fd);
            if (!ok) return;
        }
    }
}

// Takes the tracks of each album of sizes (one list an album) on a connection of the album's own
// from listener into memory, as a server that keeps them would: greets once, then takes each
// track's request and the track, and closes after the album.
inline void KeepPerAlbum(int listener, const std::vector<std::vector<uint64_t>>& sizes) {
    char greeting[kGreeting] = {}, request[kRequest];
    std::vector<char> piece(kPiece);
    for (const std::vector<uint64_t>& album : sizes) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        bool ok = SendAll(fd, greeting, sizeof greeting);
        for (size_t t = 0; ok && t < album.size(); ++t)
            ok = ReceiveAll(fd, request, sizeof request) && KeepTrack(fd, album[t], piece);
        ::close(fd);
        if (!ok) return;
    }
}

// A connection to where whose greeting is taken; -1 on a failure.
inline int ConnectAndGreet(const sockaddr_in& where) {
    char greeting[kGreeting];
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0 &&
        ReceiveAll(fd, greeting, sizeof greeting))
        return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

inline bool Ask(int fd) {
    const char request[kRequest] = {};
    return SendAll(fd, request, sizeof request);
}

// The files, folders and lines of the per-track floor, made before it runs (its copying may run in
// a child process, which must not allocate).
struct PerTrackPlan {
    std::vector<std::string> folders;             // one per album
    std::vector<std::vector<std::string>> files;  // the album's track files
    std::vector<std::vector<uint64_t>> sizes;     // their sizes
    std::vector<std::vector<std::string>> lines;  // two log lines per track
    std::string log;                              // the log file
};

inline PerTrackPlan PlanPerTrack(const orvosim::SimLibrary& lib, const std::string& folder) {
    PerTrackPlan plan;
    plan.log = folder + "/floor.log";
    for (size_t a = 0; a < lib.albums.size(); ++a) {
        plan.folders.push_back(folder + "/" + std::to_string(a));
        plan.files.emplace_back();
        plan.sizes.emplace_back();
        plan.lines.emplace_back();
        const std::vector<orvosim::SimTrack>& tracks = lib.albums[a].tracks;
        for (size_t t = 0; t < tracks.size(); ++t) {
            if (!tracks[t].hasMedia) continue;
            const std::string of = std::to_string(t + 1) + " of " + std::to_string(tracks.size()) + " '" +
                                   tracks[t].name + "'.\r\n";
            plan.files.back().push_back(plan.folders.back() + "/" + std::to_string(t + 1) + ".mp3");
            plan.sizes.back().push_back(tracks[t].media.size());
            plan.lines.back().push_back("01/02/26 10:11:12 : Importer: Getting " + of);
            plan.lines.back().push_back("01/02/26 10:11:12 : Exporter: Sending " + of);
        }
    }
    return plan;
}

}  // namespace floor_detail

// Clone's floor: every track down into a file of folder and up again, one after another.
inline double CloneFloorSeconds(const std::string& address, const orvosim::SimLibrary& lib,
                                const std::string& folder, bool inChild = false) {
    using namespace floor_detail;
    int down[2], up[2];
    if (!LoopbackPair(address, down)) return -1;
    if (!LoopbackPair(address, up)) return ::close(down[0]), ::close(down[1]), -1;
    const std::vector<uint64_t> sizes = Sizes(lib);
    std::vector<char> buffer(kPiece);
    const std::string temp = folder + "/floor.tmp";
    auto copy = [&] {
        bool ok = true;
        for (uint64_t size : sizes) {
            ok = ok && ReceiveToFile(down[0], size, temp, buffer) && SendFile(up[0], temp, buffer);
            ::unlink(temp.c_str());
        }
        ::shutdown(up[0], SHUT_WR);
        return ok;
    };
    const auto start = Clock::now();
    std::thread source([&] { Serve(down[1], lib); });
    std::thread destination([&] { Keep(up[1], sizes); });
    const bool ok = RunHereOrInChild(inChild, copy);
    ::shutdown(up[0], SHUT_WR);  // also when a child ended before its own: the receiver stops
    destination.join();
    const double seconds = Since(start);
    ::close(down[0]);  // ends the source's sends if the loop stopped early
    source.join();
    for (int fd : {down[1], up[0], up[1]}) ::close(fd);
    return ok ? seconds : -1;
}

// Clone's floor for small tracks, the exchange lodkit has with the servers and no more: every track
// down a connection of its own (connected, greeted, asked) into a file of its album's folder, an
// album at a time, then the album's tracks up one connection of the album's (connected and greeted
// once, each track asked and sent); per track two log lines written (not flushed) and a progress
// line (to /dev/null); once the album is up, each file deleted and its folder's removal tried (it
// fails but after the last).
inline double CloneFloorPerTrackSeconds(const std::string& address, const orvosim::SimLibrary& lib,
                                        const std::string& folder, bool inChild = false) {
    using namespace floor_detail;
    sockaddr_in downWhere{}, upWhere{};
    const int down = Listener(address, &downWhere);
    const int up = Listener(address, &upWhere);
    if (down < 0 || up < 0) {
        for (int fd : {down, up})
            if (fd >= 0) ::close(fd);
        return -1;
    }
    const PerTrackPlan plan = PlanPerTrack(lib, folder);
    std::vector<char> buffer(kPiece);
    auto copy = [&] {
        const int log = ::open(plan.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int console = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        bool ok = log >= 0 && console >= 0;
        static const char kProgress[] = "\rCompleted 100%\rCompleted                              \r";
        for (size_t a = 0; ok && a < plan.folders.size(); ++a) {
            ok = ::mkdir(plan.folders[a].c_str(), 0700) == 0;
            for (size_t t = 0; ok && t < plan.files[a].size(); ++t) {
                const int fd = ConnectAndGreet(downWhere);
                ok = fd >= 0 && Ask(fd) && ReceiveToFile(fd, plan.sizes[a][t], plan.files[a][t], buffer);
                if (fd >= 0) ::close(fd);
                const std::string& line = plan.lines[a][2 * t];
                ok = ok && WriteAll(log, line.data(), line.size()) &&
                     WriteAll(console, kProgress, sizeof kProgress - 1);
            }
            const int upload = ok ? ConnectAndGreet(upWhere) : -1;
            ok = upload >= 0;
            for (size_t t = 0; ok && t < plan.files[a].size(); ++t) {
                ok = Ask(upload) && SendFile(upload, plan.files[a][t], buffer);
                const std::string& line = plan.lines[a][2 * t + 1];
                ok = ok && WriteAll(log, line.data(), line.size()) &&
                     WriteAll(console, kProgress, sizeof kProgress - 1);
            }
            if (upload >= 0) ::close(upload);
            for (const std::string& file : plan.files[a]) {
                ::unlink(file.c_str());
                ::rmdir(plan.folders[a].c_str());  // fails while files are left
            }
        }
        if (log >= 0) ::close(log);
        if (console >= 0) ::close(console);
        return ok;
    };
    const auto start = Clock::now();
    std::thread source([&] { ServePerTrack(down, lib); });
    std::thread destination([&] { KeepPerAlbum(up, plan.sizes); });
    const bool ok = RunHereOrInChild(inChild, copy);
    ::shutdown(up, SHUT_RDWR);  // ends the destination's accept if the loop stopped early
    destination.join();
    const double seconds = Since(start);
    ::shutdown(down, SHUT_RDWR);  // and the source's
    source.join();
    for (int fd : {down, up}) ::close(fd);
    ::unlink(plan.log.c_str());
    return ok ? seconds : -1;
}

// Backup's floor: every track down into a file of folder, encrypted into another there.
inline double BackupFloorSeconds(const std::string& address, const orvosim::SimLibrary& lib,
                                 const std::string& folder, bool inChild = false) {
    using namespace floor_detail;
    int down[2];
    if (!LoopbackPair(address, down)) return -1;
    const std::vector<uint64_t> sizes = Sizes(lib);
    const std::vector<std::string> encrypted = EncryptedNames(folder, sizes.size());
    const std::string plain = folder + "/floor.tmp";
    std::vector<char> buffer(kPiece);
    auto copy = [&] {
        bool ok = true;
        for (size_t n = 0; n < sizes.size(); ++n) {
            ok = ok && ReceiveToFile(down[0], sizes[n], plain, buffer) &&
                 Rc4File(plain, encrypted[n], lib.serialNumber, buffer);
            ::unlink(plain.c_str());
        }
        return ok;
    };
    const auto start = Clock::now();
    std::thread source([&] { Serve(down[1], lib); });
    const bool ok = RunHereOrInChild(inChild, copy);
    const double seconds = Since(start);
    ::close(down[0]);
    source.join();
    ::close(down[1]);
    return ok ? seconds : -1;
}

// Restore's floor: every encrypted file that BackupFloorSeconds left in folder decrypted into a
// temporary file that goes up.
inline double RestoreFloorSeconds(const std::string& address, const orvosim::SimLibrary& lib,
                                  const std::string& folder, bool inChild = false) {
    using namespace floor_detail;
    int up[2];
    if (!LoopbackPair(address, up)) return -1;
    const std::vector<uint64_t> sizes = Sizes(lib);
    const std::vector<std::string> encrypted = EncryptedNames(folder, sizes.size());
    const std::string temp = folder + "/floor.tmp";
    std::vector<char> buffer(kPiece);
    auto copy = [&] {
        bool ok = true;
        for (size_t n = 0; n < sizes.size(); ++n) {
            ok = ok && Rc4File(encrypted[n], temp, lib.serialNumber, buffer) && SendFile(up[0], temp, buffer);
            ::unlink(temp.c_str());
        }
        ::shutdown(up[0], SHUT_WR);
        return ok;
    };
    const auto start = Clock::now();
    std::thread destination([&] { Keep(up[1], sizes); });
    const bool ok = RunHereOrInChild(inChild, copy);
    ::shutdown(up[0], SHUT_WR);
    destination.join();
    const double seconds = Since(start);
    for (int fd : {up[0], up[1]}) ::close(fd);
    return ok ? seconds : -1;
}

}  // namespace bench
