/*
 * Sorts CD requests by their words and parameter shapes. classifyCd sends STATUS to classifyStatus
 * and RECORD to classifyRecord; STATUS UPDATE goes on to classifyUpdate. Each helper checks tags,
 * parameter counts and value forms, and returns a RequestKind or none.
 */
#include "RcCdRequests.h"

#include "RcRequests.h"

namespace orvosim {
namespace {

// STATUS UPDATE ...: the subscriptions.
std::optional<RequestKind> classifyUpdate(const SimPacket& p) {
    size_t n = p.params.size();
    // The per-drive SET names the drive in CD:d. TRAY and MEDIA take a bare CD.
    if (n == 3 && decimalAt(p, 1, "CD") && onOffAt(p, 2, "SET")) return RequestKind::CdUpdates;
    if (n == 3 && emptyAt(p, 1, "CD") && (onOffAt(p, 2, "TRAY") || onOffAt(p, 2, "MEDIA")))
        return RequestKind::CdUpdates;
    if (n == 4 && emptyAt(p, 1, "CD") && onOffAt(p, 2, "RECORD") && decimalAt(p, 3, "EVERY"))
        return RequestKind::RecUpdates;
    // TRACKDB may be followed by any number of ITEM parameters, and by nothing else.
    if (n >= 2 && onOffAt(p, 1, "TRACKDB")) {
        for (size_t i = 2; i < n; ++i)
            if (!p.tagAt(i, "ITEM")) return std::nullopt;
        return RequestKind::TrackUpdates;
    }
    return std::nullopt;
}

std::optional<RequestKind> classifyStatus(const SimPacket& p) {
    size_t n = p.params.size();
    if (emptyAt(p, 0, "UPDATE")) return classifyUpdate(p);
    if (decimalAt(p, 0, "CD")) {
        if (n == 1) return RequestKind::CdStatus;
        if (n == 2 && emptyAt(p, 1, "MEDIA")) return RequestKind::CdMedia;
        if (n == 2 && emptyAt(p, 1, "RECORD")) return RequestKind::CdRecStatus;
        return std::nullopt;
    }
    // COMPR with a value asks for the list of encodings. A bare COMPR followed by ID:d asks for
    // one encoding's details.
    if (n == 1 && p.tagAt(0, "COMPR") && !p.params[0].value.empty()) return RequestKind::ComprList;
    if (n == 2 && emptyAt(p, 0, "COMPR") && decimalAt(p, 1, "ID")) return RequestKind::ComprDetails;
    return std::nullopt;
}

// RECORD CD:d then [COMPR:d], then TRACK:d ... or [FROM:d][TO:d].
bool isRecordStart(const SimPacket& p) {
    // RECORD CD:1 COMPR:2 TRACK:3 TRACK:5 passes this check. A FROM after TRACK fails it. FROM and
    // TO are both optional, so RECORD CD:1 alone passes.
    size_t i = 1, n = p.params.size();
    if (decimalAt(p, i, "COMPR")) ++i;
    if (p.tagAt(i, "TRACK")) {
        for (; i < n; ++i)
            if (!decimalAt(p, i, "TRACK")) return false;
        return true;
    }
    if (decimalAt(p, i, "FROM")) ++i;
    if (decimalAt(p, i, "TO")) ++i;
    return i == n;
}

std::optional<RequestKind> classifyRecord(const SimPacket& p) {
    if (!decimalAt(p, 0, "CD")) return std::nullopt;
    // The two-parameter control words are tested before the recording shapes.
    if (p.params.size() == 2) {
        if (emptyAt(p, 1, "ABORT")) return RequestKind::RecordAbort;
        if (emptyAt(p, 1, "OPEN") || emptyAt(p, 1, "CLOSE") || emptyAt(p, 1, "TOGGLE"))
            return RequestKind::CdEject;
    }
    if (isRecordStart(p)) return RequestKind::Record;
    return std::nullopt;
}

}  // namespace

std::optional<RequestKind> classifyCd(const SimPacket& p) {
    if (p.cmd == "STATUS") return classifyStatus(p);
    if (p.cmd == "RECORD") return classifyRecord(p);
    return std::nullopt;
}

}  // namespace orvosim
