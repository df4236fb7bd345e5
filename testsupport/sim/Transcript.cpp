/*
 * Stores transcript entries under one mutex, keeping the earliest ones up to the limit and
 * counting later ones as dropped; entries() hands out a copy.
 */
#include "Transcript.h"

namespace orvosim {

std::string TranscriptEntry::text() const {
    // E.g. a remote-control WHO with DESTINATION empty gives "RC WHO DESTINATION=".
    std::string out = channel == Channel::RemoteControl ? "RC " : "PM ";
    out += word;
    for (const auto& f : fields) out += " " + f.first + "=" + f.second;
    return out;
}

std::string TranscriptEntry::field(const std::string& name) const {
    for (const auto& f : fields) {
        if (f.first == name) return f.second;
    }
    return std::string();
}

void Transcript::add(TranscriptEntry entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Once full, later entries are counted, not kept, until clear() empties both the list and the
    // count.
    if (entries_.size() < limit_) {
        entries_.push_back(std::move(entry));
    } else {
        ++dropped_;
    }
}

size_t Transcript::dropped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

std::vector<TranscriptEntry> Transcript::entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

void Transcript::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    dropped_ = 0;
}

}  // namespace orvosim
