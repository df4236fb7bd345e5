// The application's session with one server. So far only the process-wide minimum server software
// version lives here; the connection itself (connect, initialise, standby, requests) comes later.
// The required version is set once at start-up, before any thread runs.
#pragma once

#include <cstdint>

class CGatewayConnection {
  public:
    // required version = ((a x 256 + b) x 256 + c) x 256 + d: one byte a part, major on top.
    static void SetRequiredVersion(std::int8_t a, std::int8_t b, std::int8_t c, std::int8_t d);
    static std::uint32_t GetRequiredVersion() { return requiredVersion_; }

  private:
    static inline std::uint32_t requiredVersion_ = 0;  // servers below this version are refused
};
