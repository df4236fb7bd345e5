// Shortens the library's socket time-out for every test in this program.
#include <gtest/gtest.h>

#include "ComsSettings.h"

namespace {

class ShortTimeouts : public ::testing::Environment {
  public:
    void SetUp() override { orvo::comsSettings().socketTimeoutMs = 1500; }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new ShortTimeouts);

}  // namespace
