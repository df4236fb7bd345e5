// The record of what a simulated server was asked, in arrival order across both ports: each
// remote-control request (word and parameters), each player message (type name and fields), and the
// opening and closing of connections. It keeps the first kLimit entries and counts the rest, so a
// long-running server's memory stays bounded. Thread-safe (provides internal synchronization).
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orvosim {

enum class Channel { RemoteControl, PlayerMessages };

struct TranscriptEntry {
    Channel channel = Channel::RemoteControl;
    std::string word;  // command word, message type name, or "<connect>" / "<close>"
    std::vector<std::pair<std::string, std::string>> fields;  // parameters or message fields, in order

    // "RC WHO DESTINATION=" / "PM CreateArtistRequest name=x name2=x": the word, then tag=value pairs.
    std::string text() const;
    // The value of the first field named name; empty when there is none.
    std::string field(const std::string& name) const;
};

class Transcript {
  public:
    static constexpr size_t kLimit = 200000;  // entries kept

    explicit Transcript(size_t limit = kLimit) : limit_(limit) {}
    // Keeps entry while fewer than the limit are kept; counts it as dropped otherwise.
    void add(TranscriptEntry entry);
    std::vector<TranscriptEntry> entries() const;
    // Entries not kept since the last clear.
    size_t dropped() const;
    void clear();

  private:
    const size_t limit_;
    mutable std::mutex mutex_;              // guards entries_ and dropped_
    std::vector<TranscriptEntry> entries_;  // in arrival order
    size_t dropped_ = 0;
};

}  // namespace orvosim
