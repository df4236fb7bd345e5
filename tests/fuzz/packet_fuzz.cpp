// Feeds arbitrary text to the packet reader. Whatever it accepts and the writer
// takes back must read back to the same packet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Packet.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (bool escapes : {true, false}) {
        Packet p;
        if (!p.Decode(text.c_str(), static_cast<unsigned>(size), escapes)) continue;
        std::string out;
        if (!p.Encode(out, true)) continue;
        Packet q;
        Check(q.Decode(out.c_str(), static_cast<unsigned>(out.size())));
        Check(q.GetSourceId() == p.GetSourceId() && q.GetDestId() == p.GetDestId() &&
              q.GetCmd() == p.GetCmd());
        Check(q.GetOutSeqChar() == p.GetOutSeqChar() && q.GetInSeqChar() == p.GetInSeqChar());
        Check(q.NumParams() == p.NumParams() && q.GetNumChk() == p.GetNumChk());
        for (int i = 1; i <= p.NumParams(); ++i)
            Check(q.GetParamTag(i) == p.GetParamTag(i) && q.GetParamValue(i) == p.GetParamValue(i));
    }
    return 0;
}
