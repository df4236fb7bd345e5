/*
 * Sorts remote-control requests into a RequestKind by their command word and the tags and values
 * of their parameters, and builds the packets that replies share. classifyRc picks a helper by
 * command. Shapes of STATUS that are not matched here, and every RECORD, go on to classifyCd. The
 * small predicates check one parameter's tag and value at a given position, and makeAck,
 * makeUpdate and makeError fill in the sender, receiver and sequence that every reply or
 * notification needs.
 */
#include "RcRequests.h"

#include <cctype>
#include <cstdio>

#include "RcCdRequests.h"

namespace orvosim {

bool emptyAt(const SimPacket& p, size_t i, const char* tag) {
    return p.tagAt(i, tag) && p.params[i].value.empty();
}

bool decimalAt(const SimPacket& p, size_t i, const char* tag) {
    // The parsed value is discarded; only whether it parses matters.
    uint32_t scratch;
    return p.tagAt(i, tag) && parseDecimal(p.params[i].value, &scratch);
}

bool onOffAt(const SimPacket& p, size_t i, const char* tag) {
    return p.tagAt(i, tag) && (p.params[i].value == "ON" || p.params[i].value == "OFF");
}

uint32_t decimalValue(const SimPacket& p, size_t i) {
    uint32_t v = 0;
    parseDecimal(p.params[i].value, &v);
    return v;
}

namespace {

std::optional<RequestKind> classifyStatus(const SimPacket& p) {
    size_t n = p.params.size();
    if (n == 1 && emptyAt(p, 0, "DRIVES")) return RequestKind::Drives;
    if (n == 2 && emptyAt(p, 0, "POWER") && emptyAt(p, 1, "MODE")) return RequestKind::PowerPoll;
    // Other STATUS shapes are left to classifyCd.
    return classifyCd(p);
}

std::optional<RequestKind> classifySearch(const SimPacket& p) {
    size_t n = p.params.size();
    if (emptyAt(p, 0, "CACHE")) {
        if (n == 2 && p.tagAt(1, "OPEN") && !p.params[1].value.empty()) return RequestKind::CacheOpen;
        // CACHE LIST allows further parameters after MARKER.
        if (n >= 3 && emptyAt(p, 1, "LIST") && p.tagAt(2, "MARKER") && !p.params[2].value.empty())
            return RequestKind::CacheList;
        return std::nullopt;
    }
    // The expected shape is MEDIA, ID n, TRACK, FROM a, FOR b, with an optional empty NONE as the
    // sixth parameter.
    if (emptyAt(p, 0, "MEDIA") && (n == 5 || (n == 6 && emptyAt(p, 5, "NONE"))) && decimalAt(p, 1, "ID") &&
        emptyAt(p, 2, "TRACK") && decimalAt(p, 3, "FROM") && decimalAt(p, 4, "FOR"))
        return RequestKind::AlbumTracks;
    // The track id may be empty or a decimal.
    bool id = p.tagAt(1, "ID") && (p.params[1].value.empty() || decimalAt(p, 1, "ID"));
    if (emptyAt(p, 0, "TRACK") && id && (n == 2 || (n == 3 && emptyAt(p, 2, "FULL"))))
        return RequestKind::TrackDetails;
    return std::nullopt;
}

std::optional<RequestKind> classifyDelete(const SimPacket& p) {
    size_t n = p.params.size();
    // Both delete forms need a decimal ID at position 1.
    if (!decimalAt(p, 1, "ID")) return std::nullopt;
    if (emptyAt(p, 0, "MEDIA") && (n == 2 || (n == 3 && emptyAt(p, 2, "TRACK"))))
        return RequestKind::DeleteAlbum;
    if (emptyAt(p, 0, "TRACK") && n == 2) return RequestKind::DeleteTrack;
    return std::nullopt;
}

// ALTER MEDIA ID, then any of NAME, ARTIST and GENRE once each, in that order.
std::optional<RequestKind> classifyAlter(const SimPacket& p) {
    if (!emptyAt(p, 0, "MEDIA") || !decimalAt(p, 1, "ID")) return std::nullopt;
    const char* const optional[] = {"NAME", "ARTIST", "GENRE"};
    size_t next = 0;
    // next only moves forward, so order is enforced and repeats are rejected. For example, ARTIST
    // then NAME: ARTIST sets next to 2, then NAME finds no match from GENRE on and fails.
    for (size_t i = 2; i < p.params.size(); ++i) {
        while (next < 3 && p.params[i].tag != optional[next]) ++next;
        if (next == 3) return std::nullopt;
        ++next;
    }
    return RequestKind::AlterAlbum;
}

}  // namespace

std::optional<RequestKind> classifyRc(const SimPacket& p) {
    size_t n = p.params.size();
    if (p.cmd == "WHO" && n == 1 && emptyAt(p, 0, "DESTINATION")) return RequestKind::Who;
    if (p.cmd == "VERSION" && n == 1 && emptyAt(p, 0, "SUPPORT")) return RequestKind::Version;
    if (p.cmd == "STATUS") return classifyStatus(p);
    if (p.cmd == "CONFIG" && n == 2 && p.tagAt(0, "READ") && p.tagAt(1, "ITEM") &&
        !p.params[0].value.empty() && !p.params[1].value.empty())
        return RequestKind::ConfigRead;
    if (p.cmd == "SYSTEM" && n == 2 && emptyAt(p, 0, "POWER") && p.tagAt(1, "MODE") &&
        !p.params[1].value.empty())
        return RequestKind::PowerSet;
    if (p.cmd == "SEARCH") return classifySearch(p);
    if (p.cmd == "DELETE") return classifyDelete(p);
    if (p.cmd == "ALTER") return classifyAlter(p);
    if (p.cmd == "RECORD") return classifyCd(p);
    return std::nullopt;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string formatHms(uint32_t seconds) {
    char text[32];
    // For example, 3725 seconds gives "1:02:05".
    std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

SimPacket makeAck(const SimPacket& request, const char* word) {
    SimPacket ack;
    ack.source = "server";
    ack.dest = request.source;
    // The reply carries the request's outgoing sequence as its incoming one, which pairs them.
    ack.inSeq = request.outSeq;
    ack.cmd = "ACK";
    ack.add(word);
    return ack;
}

SimPacket makeUpdate(const std::string& dest) {
    SimPacket u;
    u.source = "server";
    u.dest = dest;
    u.cmd = "UPDATE";
    return u;
}

SimPacket makeError(const SimPacket& request, uint32_t number, const std::string& text) {
    char digits[8];
    // Only the low byte is used, as two upper-case hex digits and a space, so 0x01 gives "01 ".
    std::snprintf(digits, sizeof digits, "%02X ", number & 0xFF);
    SimPacket ack = makeAck(request, "ERROR");
    ack.add("MESSAGE", digits + text);
    return ack;
}

}  // namespace orvosim
