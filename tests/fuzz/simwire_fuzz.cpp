// The simulated server's readers on arbitrary bytes: remote-control framing and packet parsing (a
// packet that parses and can be written again must read back the same), and player-message fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "PmWire.h"
#include "RcFramer.h"
#include "RcWire.h"

using namespace orvosim;

namespace {

// Two packets match only when the header fields, the parameter count and each parameter's tag and
// value, in order, are equal.
bool samePacket(const SimPacket& a, const SimPacket& b) {
    if (a.source != b.source || a.dest != b.dest || a.outSeq != b.outSeq || a.inSeq != b.inSeq ||
        a.cmd != b.cmd || a.params.size() != b.params.size())
        return false;
    for (size_t i = 0; i < a.params.size(); ++i) {
        if (a.params[i].tag != b.params[i].tag || a.params[i].value != b.params[i].value) return false;
    }
    return true;
}

void remoteControl(const std::string& bytes) {
    RcFramer framer(kRcMaxPacket);
    std::vector<std::string> lines;
    framer.feed(bytes.data(), bytes.size(), &lines);
    for (const std::string& line : lines) {
        SimPacket p, back;
        std::string text;
        // Lines that fail to parse, or packets that cannot be encoded again, are skipped, so the
        // check below covers only packets that make the full trip.
        if (!rcParse(line, &p) || !rcEncode(p, 2, &text)) continue;
        // abort() is how the fuzzer learns of a broken round trip: encoding a parsed packet must
        // give text that parses back to the same packet.
        if (!rcParse(text, &back) || !samePacket(p, back)) std::abort();
    }
}

void playerMessages(const std::string& bytes) {
    StringSource source(bytes);
    PmReader reader(source);
    PmHeader h;
    std::string text, sub;
    uint32_t n;
    while (reader.header(&h)) {
        // The header's type modulo 3 picks the field reader, so arbitrary type values reach all
        // three readers; a type of 4, for example, selects u32.
        bool ok = h.type % 3 == 0   ? reader.str(&text)
                  : h.type % 3 == 1 ? reader.u32(&n)
                                    : reader.genre(h.rev, &text, &sub);
        if (!ok) break;
        // text keeps its value across loop passes, so the limit is checked after every str or
        // genre read that filled it.
        if (text.size() > pm::kStringLimit) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    remoteControl(bytes);
    playerMessages(bytes);
    return 0;
}
