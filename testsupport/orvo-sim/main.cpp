// orvo-sim: serves a simulated Orvo server's library on one address until SIGINT or SIGTERM.
//   orvo-sim --address A (--generate N,M,K | --library DIR) [--serial S] [--software-version V]
//            [--protocol-version V] [--revision R] [--free-kib K] [--drives N] [--chunk-size B]
//            [--fault KIND:ACTION[:SKIP[:TIMES[:ATBYTE[:EVERYMS]]]]]... [--standby-polls N]
//            [--old-version] [--no-remote-control] [--no-player-messages] [--dump-on-exit DIR]
//            [--answer-pings] [--all-media]
//   orvo-sim --compare EXPECTED ACTUAL
//     compares two dumped libraries, media bytes included; exits 0 when they match, 1 when not.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LibraryCompare.h"
#include "LibraryGenerator.h"
#include "LibraryStore.h"
#include "SimNumber.h"
#include "SimServer.h"

using namespace orvosim;

namespace {

// usage() appends the fault kinds and actions to this text, so it ends without them.
constexpr const char* kUsage =
    "usage: orvo-sim --address A (--generate N,M,K | --library DIR) [--serial S]\n"
    "                [--software-version V] [--protocol-version V] [--revision R] [--free-kib K]\n"
    "                [--drives N] [--chunk-size B]\n"
    "                [--fault KIND:ACTION[:SKIP[:TIMES[:ATBYTE[:EVERYMS]]]]]...\n"
    "                [--standby-polls N] [--old-version] [--no-remote-control] [--no-player-messages]\n"
    "                [--dump-on-exit DIR] [--answer-pings] [--all-media]\n"
    "       orvo-sim --compare EXPECTED ACTUAL\n";

// Empty strings and -1 numbers mean the option was not given; buildLibrary then keeps the
// generated or loaded value.
struct Args {
    SimOptions options;
    FaultPlan faults;
    std::string generate, library, dump;
    std::string serial, software, protocol;
    // Only used with --generate; a loaded library keeps its own media flags.
    bool allMedia = false;  // every generated track has media
    long revision = -1, freeKiB = -1, drives = -1;
};

// Bounds the parsed value by max, so 0xFFFFFFFF as max accepts any value that fits in 32 bits.
// *out is unchanged on failure.
bool number(const std::string& text, long max, long* out) {
    uint32_t v;
    if (!parseDecimal(text, &v) || v > static_cast<unsigned long>(max)) return false;
    *out = static_cast<long>(v);
    return true;
}

// Parses "N,M,K" by the first two commas: "3,10,4096" gives a = 1 and b = 4, so albums 3, tracks
// per album 10 and bytes per track 4096.
bool parseGenerate(const std::string& text, LibraryShape* shape) {
    long n, m, k;
    // When there is no first comma, the second search starts at npos and also returns npos, so the
    // check below rejects the text.
    size_t a = text.find(','), b = text.find(',', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos) return false;
    // Caps: at most 1000000 albums, 100000 tracks per album and 0x20000000 bytes per track.
    if (!number(text.substr(0, a), 1000000, &n) || !number(text.substr(a + 1, b - a - 1), 100000, &m) ||
        !number(text.substr(b + 1), 0x20000000, &k))
        return false;
    shape->albums = static_cast<uint32_t>(n);
    shape->tracksPerAlbum = static_cast<uint32_t>(m);
    shape->bytesPerTrack = static_cast<uint32_t>(k);
    return true;
}

// One option with a value, and where the value goes.
bool takeValue(Args* a, const std::string& opt, const std::string& value, bool* known) {
    // texts and textNames are parallel arrays: entry i of one must name entry i of the other. A
    // repeated option keeps its last value.
    std::string* texts[] = {&a->options.address, &a->generate, &a->library, &a->dump,
                            &a->serial,          &a->software, &a->protocol};
    const char* textNames[] = {"--address", "--generate",         "--library",         "--dump-on-exit",
                               "--serial",  "--software-version", "--protocol-version"};
    *known = true;
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        if (opt == textNames[i]) return (*texts[i] = value, true);
    }
    long n = 0;
    if (opt == "--revision") return number(value, 255, &a->revision);
    if (opt == "--free-kib") return number(value, 0xFFFFFFFFL, &a->freeKiB);
    if (opt == "--drives") return number(value, 64, &a->drives);
    if (opt == "--chunk-size") {
        // A failed parse stores 0, which is also rejected, so --chunk-size 0 counts as a bad
        // value.
        a->options.chunkSize = number(value, 0x100001, &n) ? static_cast<uint32_t>(n) : 0;
        return a->options.chunkSize > 0;
    }
    if (opt == "--standby-polls") {
        // A failed parse stores -1, the value meaning no standby, and the option is reported as
        // bad.
        a->faults.standbyPolls = number(value, 1000000, &n) ? static_cast<int>(n) : -1;
        return a->faults.standbyPolls >= 0;
    }
    FaultRule rule;
    // A rule that parses but that FaultPlan::add refuses is reported as a bad value too. Each
    // --fault adds one more rule.
    if (opt == "--fault") return parseFaultRule(value, &rule) && a->faults.add(rule);
    *known = false;
    return false;
}

bool parseArgs(int argc, char** argv, Args* a, std::string* error) {
    // The flags below take no value; every other word is treated as an option and consumes the
    // next argument, so an unknown option is only reported once a value follows it.
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        if (opt == "--old-version") {
            a->software = kOldSoftwareVersion;
        } else if (opt == "--no-remote-control") {
            a->options.listenRc = false;
        } else if (opt == "--no-player-messages") {
            a->options.listenPm = false;
        } else if (opt == "--answer-pings") {
            a->options.answerPings = true;
        } else if (opt == "--all-media") {
            a->allMedia = true;
        } else {
            // A trailing option without a value, known or not, fails here: "--bogus" as the last
            // word gives "--bogus needs a value".
            if (i + 1 >= argc) return (*error = opt + " needs a value", false);
            std::string value = argv[++i];
            bool known;
            if (takeValue(a, opt, value, &known)) continue;
            *error = known ? "bad value for " + opt + ": " + value : "unknown option " + opt;
            return false;
        }
    }
    // True when both are empty or both are given; exactly one source of albums is required.
    if (a->generate.empty() == a->library.empty())
        return (*error = "give one of --generate and --library", false);
    return true;
}

// The usage text with the fault kinds and actions that --fault takes.
std::string usage() {
    std::string text = kUsage;
    text += "fault kinds:";
    // Assumes both enums are numbered from 0 without gaps and that EndChanges and HangMidTransfer
    // are their last enumerators; any enumerator placed after them would not be listed.
    for (int k = 0; k <= static_cast<int>(RequestKind::EndChanges); ++k)
        text += std::string(" ") + requestKindName(static_cast<RequestKind>(k));
    text += "\nfault actions:";
    for (int f = 0; f <= static_cast<int>(FaultAction::HangMidTransfer); ++f)
        text += std::string(" ") + faultActionName(static_cast<FaultAction>(f));
    return text + "\n";
}

// Builds or loads the albums first and then applies the server overrides, so an override also
// replaces what a loaded dump holds.
bool buildLibrary(const Args& a, SimLibrary* lib, std::string* error) {
    if (!a.generate.empty()) {
        LibraryShape shape;
        if (!parseGenerate(a.generate, &shape))
            return (*error = "bad value for --generate: " + a.generate, false);
        shape.allMedia = a.allMedia;
        *lib = generateLibrary(shape);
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

// --compare: loads both dumps and prints every difference on standard output.
int compare(const std::string& expectedDir, const std::string& actualDir) {
    SimLibrary expected, actual;
    std::string error;
    if (!loadLibrary(expectedDir, &expected, &error) || !loadLibrary(actualDir, &actual, &error)) {
        std::fprintf(stderr, "orvo-sim: %s\n", error.c_str());
        return 2;
    }
    std::vector<std::string> differences = compareLibraries(expected, actual);
    for (const std::string& line : differences) std::printf("%s\n", line.c_str());
    if (!differences.empty()) {
        std::printf("orvo-sim: %s and %s differ (%zu differences)\n", expectedDir.c_str(), actualDir.c_str(),
                    differences.size());
        return 1;
    }
    std::printf("orvo-sim: %s and %s hold the same %zu albums (%zu tracks)\n", expectedDir.c_str(),
                actualDir.c_str(), actual.albums.size(), actual.trackCount());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // --compare is only recognised as the first argument and then takes exactly two folders.
    if (argc > 1 && std::string(argv[1]) == "--compare") {
        if (argc == 4) return compare(argv[2], argv[3]);
        std::fprintf(stderr, "orvo-sim: --compare needs two library folders\n%s", usage().c_str());
        return 2;
    }
    Args args;
    SimLibrary lib;
    std::string error;
    // Both parse and build errors exit with 2 and print the usage.
    if (!parseArgs(argc, argv, &args, &error) || !buildLibrary(args, &lib, &error)) {
        std::fprintf(stderr, "orvo-sim: %s\n%s", error.c_str(), usage().c_str());
        return 2;
    }
    // Block the stop signals before any thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // The counts are taken here because lib is moved into the server on the next line.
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
    // Waits for SIGINT or SIGTERM; received holds which one arrived.
    sigwait(&stopSignals, &received);
    server.stop();
    std::fprintf(stderr, "orvo-sim: stopped by signal %d\n", received);
    // Dumps after stop(), from the server's library as it is then, so a later --compare can check
    // it against an expected folder.
    if (!args.dump.empty() && !dumpLibrary(server.library(), args.dump, &error)) {
        std::fprintf(stderr, "orvo-sim: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
