// The bytes of a track's audio file, shared by every copy until one of them changes: copying a track
// or a whole library copies a pointer, and a change first gives the changed object bytes of its own,
// so whoever holds a copy (a download being sent, a test's snapshot) keeps the bytes as they were.
// A value type as std::string is: distinct objects may be used on different threads even when they
// share bytes; one object needs external synchronization for non-const use.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace orvosim {

class SimBytes {
  public:
    SimBytes() = default;
    // Explicit, so that comparing with a string never turns the string into bytes.
    explicit SimBytes(std::string bytes);
    // Moves bytes in, without copying them.
    SimBytes& operator=(std::string bytes);

    // The bytes; good until this object changes.
    const std::string& str() const;
    operator const std::string&() const { return str(); }
    const char* data() const { return str().data(); }
    size_t size() const { return bytes_ ? bytes_->size() : 0; }
    bool empty() const { return size() == 0; }
    char operator[](size_t i) const { return str()[i]; }
    // REQUIRES: i < size(). The reference is good until this object is next copied or changed.
    char& operator[](size_t i) { return own()[i]; }
    void clear() { bytes_.reset(); }

    friend bool operator==(const SimBytes& a, const SimBytes& b) {
        return a.bytes_ == b.bytes_ || a.view() == b.view();
    }
    friend bool operator!=(const SimBytes& a, const SimBytes& b) { return !(a == b); }
    friend bool operator==(const SimBytes& a, std::string_view b) { return a.view() == b; }
    friend bool operator!=(const SimBytes& a, std::string_view b) { return a.view() != b; }
    friend bool operator==(std::string_view a, const SimBytes& b) { return a == b.view(); }
    friend bool operator!=(std::string_view a, const SimBytes& b) { return a != b.view(); }
    // The size and the first bytes, escaped: what a test failure shows.
    friend std::ostream& operator<<(std::ostream& out, const SimBytes& bytes);

  private:
    std::string_view view() const { return str(); }
    // The bytes to change in place, copied first when another object shares them.
    std::string& own();

    std::shared_ptr<std::string> bytes_;  // null when empty; written only while no other object shares it
};

}  // namespace orvosim
