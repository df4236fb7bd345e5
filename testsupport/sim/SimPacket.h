// One remote-control packet as the simulated server sees it: header fields and the parameter list,
// values held unescaped. A plain value type; the codec in RcWire.h reads and writes it.
// Not synchronised: one thread uses a packet at a time.
#pragma once

#include <string>
#include <vector>

namespace orvosim {

// One parameter: its tag and its unescaped value (bytes, Windows-1252 above 0x7F).
struct SimParam {
    std::string tag;
    std::string value;
};

struct SimPacket {
    std::string source;  // sender's name; empty allowed
    std::string dest;    // receiver's name; never empty on the wire
    char outSeq = 0;     // sequence character before the command word; 0 = none
    char inSeq = 0;      // sequence character after it (in an ACK: the acknowledged one)
    std::string cmd;     // command word
    std::vector<SimParam> params;

    // Appends one parameter.
    SimPacket& add(std::string tag, std::string value = std::string()) {
        params.push_back({std::move(tag), std::move(value)});
        return *this;
    }
    // True when parameter i (0-based) exists and carries tag.
    bool tagAt(size_t i, const char* tag) const { return i < params.size() && params[i].tag == tag; }
};

}  // namespace orvosim
