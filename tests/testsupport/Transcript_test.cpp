/*
 * Checks that a Transcript keeps only its first entries up to its limit and counts the rest as
 * dropped, and that clear resets that count so new entries are kept again.
 */
#include "Transcript.h"

#include <gtest/gtest.h>

namespace {

using namespace orvosim;

TEST(Transcript, KeepsTheFirstEntriesUpToItsLimitAndCountsTheRest) {
    Transcript transcript(3);
    for (const char* word : {"a", "b", "c", "d", "e"}) transcript.add({Channel::PlayerMessages, word, {}});
    const std::vector<TranscriptEntry> kept = transcript.entries();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].word, "a");
    EXPECT_EQ(kept[2].word, "c");
    EXPECT_EQ(transcript.dropped(), 2u);
    transcript.clear();
    EXPECT_EQ(transcript.dropped(), 0u);
    transcript.add({Channel::RemoteControl, "f", {}});
    EXPECT_EQ(transcript.entries().size(), 1u);
}

}  // namespace
