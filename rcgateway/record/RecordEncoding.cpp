/*
 * Converts a RecordEncoding to and from its wire form. PktRecordEncoding fills fields from packet
 * parameters, the mode readers map words to enum values and back, and toString renders the whole
 * entry for logs. ParseIdList splits comma-separated id lists. All are stateless, and the packet
 * reader writes only the fields whose tags appear.
 */
#include "RecordEncoding.h"

#include <sstream>

#include "GWLog.h"
#include "Packet.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

namespace {
constexpr const char* kCBR = "CBR";
constexpr const char* kVBR = "VBR";
constexpr const char* kStereo = "Stereo";
constexpr const char* kUndefined = "Undefined";
}  // namespace

bool RecordEncoding::PktRecordEncoding(RecordEncoding& e, Packet& pkt, int& index) {
    bool allKnown = true;
    // Consumes every remaining parameter, so the caller cannot stop it early. A repeated tag
    // overwrites the earlier value, and a field whose tag is absent keeps what it held.
    for (; index <= pkt.NumParams(); ++index) {
        std::string tag, value;
        pkt.GetParam(index, &tag, &value);
        if (tag == kw_ID) {
            e.id = rcAtoi(value);
        } else if (tag == kw_TYPE) {
            e.type = value;
        } else if (tag == kw_BPS) {
            e.bps = rcAtoi(value);
        } else if (tag == kw_BITS) {
            e.bits = rcAtoi(value);
        } else if (tag == kw_CHANS) {
            e.chans = rcAtoi(value);
        } else if (tag == kw_FREQ) {
            e.freq = rcAtoi(value);
        } else if (tag == kw_MODE) {
            e.mode = ModeFromText(value);
        } else if (tag == kw_CHANMODE) {
            e.chanmode = ChanModeFromText(value);
        } else if (tag == kw_HINT) {
            e.hint = value;
        } else {
            GWLogMsg(GWL_Warn, "RecordEncoding::PktRecordEncoding unexpected Param %s Arg %s", tag.c_str(),
                     value.c_str());
            // Reading goes on past an unknown tag; only the return value records it.
            allKnown = false;
        }
    }
    return allKnown;
}

int RecordEncoding::ModeFromText(const std::string& text) {
    if (text == kCBR) return MODE_CBR;
    if (text == kVBR) return MODE_VBR;
    return MODE_UNDEFINED;
}

std::string RecordEncoding::ModeToText(int mode) {
    if (mode == MODE_CBR) return kCBR;
    if (mode == MODE_VBR) return kVBR;
    return kUndefined;
}

int RecordEncoding::ChanModeFromText(const std::string& text) {
    // Matching is exact and case-sensitive, so "stereo" reads as CHANMODE_UNDEFINED.
    return text == kStereo ? CHANMODE_STEREO : CHANMODE_UNDEFINED;
}

std::string RecordEncoding::ChanModeToText(int chanmode) {
    return chanmode == CHANMODE_STEREO ? kStereo : kUndefined;
}

std::string RecordEncoding::toString() const {
    std::ostringstream os;
    os << " rptype ";
    // The rptype bits are printed independently: 3 prints both words, 0 neither.
    if (rptype & PLAYOUT) os << "PLAYOUT ";
    if (rptype & RECORD) os << "RECORD ";
    os << "<COMPR><ID>" << id << "<TYPE>" << type << "<BPS>" << bps << "<BITS>" << bits << "<CHANS>" << chans
       << "<FREQ>" << freq << "<MODE>" << ModeToText(mode) << "<CHANMODE>" << ChanModeToText(chanmode)
       << "<HINT>" << hint;
    return os.str();
}

void ParseIdList(std::vector<int>& ids, const std::string& text) {
    size_t start = 0;
    // Each pass takes the text between start and the next comma. For "4,,7," it pushes the
    // readings of "4", "" and "7", then start equals the size and nothing more is added. ids is
    // appended to, not cleared.
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        ids.push_back(rcAtoi(text.substr(start, comma - start)));
    // Takes the piece after the last comma, or the whole text when there is no comma.
    if (start < text.size()) ids.push_back(rcAtoi(text.substr(start)));
}
