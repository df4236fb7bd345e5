// orvo-sim: serves a simulated Orvo server's library on one address until SIGINT or SIGTERM.
//   orvo-sim --address A (--generate N,M,K | --library DIR) [--serial S] [--software-version V]
//            [--protocol-version V] [--revision R] [--free-kib K] [--drives N] [--chunk-size B]
//            [--fault KIND:ACTION[:SKIP[:TIMES[:ATBYTE]]]]... [--standby-polls N]
//            [--no-remote-control] [--no-player-messages] [--dump-on-exit DIR]
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LibraryGenerator.h"
#include "LibraryStore.h"
#include "SimServer.h"

using namespace orvosim;

namespace {

constexpr const char* kUsage =
    "usage: orvo-sim --address A (--generate N,M,K | --library DIR) [--serial S]\n"
    "                [--software-version V] [--protocol-version V] [--revision R] [--free-kib K]\n"
    "                [--drives N] [--chunk-size B] [--fault KIND:ACTION[:SKIP[:TIMES[:ATBYTE]]]]...\n"
    "                [--standby-polls N] [--no-remote-control] [--no-player-messages]\n"
    "                [--dump-on-exit DIR]\n";

struct Args {
    SimOptions options;
    FaultPlan faults;
    std::string generate, library, dump;
    std::string serial, software, protocol;
    long revision = -1, freeKiB = -1, drives = -1;
};

bool number(const std::string& text, long max, long* out) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long long v = std::atoll(text.c_str());
    if (v > max) return false;
    *out = static_cast<long>(v);
    return true;
}

bool parseGenerate(const std::string& text, GenerateSpec* spec) {
    long n, m, k;
    size_t a = text.find(','), b = text.find(',', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos) return false;
    if (!number(text.substr(0, a), 1000000, &n) || !number(text.substr(a + 1, b - a - 1), 100000, &m) ||
        !number(text.substr(b + 1), 0x20000000, &k))
        return false;
    spec->albums = static_cast<uint32_t>(n);
    spec->tracksPerAlbum = static_cast<uint32_t>(m);
    spec->bytesPerTrack = static_cast<uint32_t>(k);
    return true;
}

bool parseArgs(int argc, char** argv, Args* a, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        bool flag = opt == "--no-remote-control" || opt == "--no-player-messages";
        if (!flag && i + 1 >= argc) return (*error = opt + " needs a value", false);
        std::string value = flag ? "" : argv[++i];
        long n = 0;
        bool ok = true;
        if (opt == "--address")
            a->options.address = value;
        else if (opt == "--generate")
            a->generate = value;
        else if (opt == "--library")
            a->library = value;
        else if (opt == "--dump-on-exit")
            a->dump = value;
        else if (opt == "--serial")
            a->serial = value;
        else if (opt == "--software-version")
            a->software = value;
        else if (opt == "--protocol-version")
            a->protocol = value;
        else if (opt == "--revision")
            ok = number(value, 255, &a->revision);
        else if (opt == "--free-kib")
            ok = number(value, 0xFFFFFFFFL, &a->freeKiB);
        else if (opt == "--drives")
            ok = number(value, 64, &a->drives);
        else if (opt == "--chunk-size") {
            ok = number(value, 0x100001, &n) && n > 0;
            a->options.chunkSize = static_cast<uint32_t>(n);
        } else if (opt == "--standby-polls") {
            ok = number(value, 1000000, &n);
            a->faults.standbyPolls = static_cast<int>(n);
        } else if (opt == "--no-remote-control")
            a->options.listenRc = false;
        else if (opt == "--no-player-messages")
            a->options.listenPm = false;
        else if (opt == "--fault") {
            FaultRule rule;
            ok = parseFaultRule(value, &rule) && a->faults.add(rule);
        } else
            return (*error = "unknown option " + opt, false);
        if (!ok) return (*error = "bad value for " + opt + ": " + value, false);
    }
    if (a->generate.empty() == a->library.empty())
        return (*error = "give one of --generate and --library", false);
    return true;
}

bool buildLibrary(const Args& a, SimLibrary* lib, std::string* error) {
    if (!a.generate.empty()) {
        GenerateSpec spec;
        if (!parseGenerate(a.generate, &spec))
            return (*error = "bad value for --generate: " + a.generate, false);
        *lib = generateLibrary(spec);
    } else if (!loadLibrary(a.library, lib, error)) {
        return false;
    }
    if (!a.serial.empty()) lib->serialNumber = a.serial;
    if (!a.software.empty()) lib->softwareVersion = a.software;
    if (!a.protocol.empty()) lib->protocolVersion = a.protocol;
    if (a.revision >= 0) lib->revision = static_cast<uint8_t>(a.revision);
    if (a.freeKiB >= 0) lib->freeKiB = static_cast<uint32_t>(a.freeKiB);
    if (a.drives >= 0) lib->cdDrives = static_cast<uint32_t>(a.drives);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    SimLibrary lib;
    std::string error;
    if (!parseArgs(argc, argv, &args, &error) || !buildLibrary(args, &lib, &error)) {
        std::fprintf(stderr, "orvo-sim: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // Block the stop signals before any thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    size_t albums = lib.albums.size(), tracks = lib.trackCount();
    SimServer server(args.options, std::move(lib), args.faults);
    if (!server.start(&error)) {
        std::fprintf(stderr, "orvo-sim: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr,
                 "orvo-sim: serving %zu albums (%zu tracks) on %s: remote control %s, player messages %s\n",
                 albums, tracks, args.options.address.c_str(),
                 args.options.listenRc ? std::to_string(args.options.rcPort).c_str() : "off",
                 args.options.listenPm ? std::to_string(args.options.pmPort).c_str() : "off");
    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    std::fprintf(stderr, "orvo-sim: stopped by signal %d\n", received);
    if (!args.dump.empty() && !dumpLibrary(server.library(), args.dump, &error)) {
        std::fprintf(stderr, "orvo-sim: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
