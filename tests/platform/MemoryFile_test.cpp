/*
 * Checks that a MemoryFile gives an empty path until Create succeeds, and that afterwards plain
 * File objects can create, write, close and reopen that path for reading as they would a file on
 * disk.
 */
#include "MemoryFile.h"

#include <gtest/gtest.h>

#include <string>

#include "File.h"

namespace {

// What is written under the path reads back, and a second write replaces the first.
TEST(MemoryFileTest, IsAFileByItsPathWhileItLives) {
    platform::MemoryFile memory;
    EXPECT_TRUE(memory.path().empty());
    ASSERT_TRUE(memory.Create("catalogue").ok());
    const std::string path = memory.path();
    // The longer text goes first, so reading back exactly "second" shows that creating the path
    // again drops the earlier bytes instead of leaving the tail of the first text behind.
    for (const std::string bytes : {"a longer first text", "second"}) {
        platform::File out;
        ASSERT_TRUE(out.Create(path).ok());
        size_t put = 0;
        ASSERT_TRUE(out.Write(bytes.data(), bytes.size(), &put).ok());
        ASSERT_TRUE(out.Close().ok());
        platform::File in;
        ASSERT_TRUE(in.OpenRead(path).ok());
        char buffer[64];
        size_t got = 0;
        ASSERT_TRUE(in.Read(buffer, sizeof buffer, &got).ok());
        EXPECT_EQ(std::string(buffer, got), bytes);
    }
}

}  // namespace
