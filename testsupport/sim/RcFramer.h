// Cuts a remote-control byte stream into packet lines: from a "#" or "@" to CR LF, dropping bytes
// before a start character, overlong packets and packets whose CR is not followed by LF.
// The state survives between feeds, so a packet may arrive split over any number of reads.
// Not synchronised: one reading thread owns a framer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvosim {

class RcFramer {
  public:
    // limit: the most bytes of one packet kept, CR LF included.
    explicit RcFramer(size_t limit) : limit_(limit) {}

    // Feeds bytes; appends every completed line (CR LF included) to lines.
    void feed(const char* data, size_t count, std::vector<std::string>* lines);

    // Packets dropped so far as overlong or without LF.
    size_t dropped() const { return dropped_; }

  private:
    enum class State { Idle, InPacket, AfterCr };
    size_t limit_;               // most bytes kept per packet
    State state_ = State::Idle;  // where the framer is in the stream
    std::string buffer_;         // the packet being collected
    size_t dropped_ = 0;         // packets thrown away
};

}  // namespace orvosim
