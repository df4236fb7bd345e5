/*
 * Runs a three-state machine byte by byte: Idle skips bytes until a start character, InPacket
 * collects bytes up to and including the CR, and AfterCr accepts only LF. buffer_ and state_ carry
 * a partial packet from one call to the next.
 */
#include "RcFramer.h"

namespace orvosim {

void RcFramer::feed(const char* data, size_t count, std::vector<std::string>* lines) {
    for (size_t i = 0; i < count; ++i) {
        char c = data[i];
        switch (state_) {
            case State::Idle:
                if (c != '#' && c != '@') break;
                state_ = State::InPacket;
                // The start character itself belongs to the packet, so it falls through to be
                // stored.
                [[fallthrough]];
            case State::InPacket:
                if (c == '\r') state_ = State::AfterCr;
                buffer_.push_back(c);
                // The LF still has to follow the CR, so a packet's CR may be at most limit - 1.
                if (buffer_.size() >= limit_) {
                    ++dropped_;
                    buffer_.clear();
                    state_ = State::Idle;
                }
                break;
            case State::AfterCr:
                if (c == '\n') {
                    buffer_.push_back(c);
                    lines->push_back(buffer_);
                } else {
                    // The byte after the CR is consumed here even when it is '#' or '@', so it
                    // does not open a new packet.
                    ++dropped_;
                }
                buffer_.clear();
                state_ = State::Idle;
                break;
        }
    }
}

}  // namespace orvosim
