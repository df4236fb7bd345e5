/*
 * Tests fault rules and the names of request kinds. A rule is given as text of the form
 * kind:action:skip:times, with extra numbers for some actions. Each rule parse fills one
 * FaultRule. The round trip checks that every request kind's name parses back to the same kind.
 */
#include "FaultPlan.h"

#include <gtest/gtest.h>

namespace {

using namespace orvosim;

TEST(FaultPlan, ParsesRules) {
    FaultRule r;
    ASSERT_TRUE(parseFaultRule("delete-track:error:0:3", &r));
    EXPECT_EQ(r.kind, RequestKind::DeleteTrack);
    EXPECT_EQ(r.action, FaultAction::Error);
    EXPECT_EQ(r.times, 3u);
    ASSERT_TRUE(parseFaultRule("track-file:drop-mid-transfer:1:0:4096", &r));
    EXPECT_EQ(r.skip, 1u);
    EXPECT_EQ(r.atByte, 4096u);
    ASSERT_TRUE(parseFaultRule("power-poll:late:0:1:750", &r));
    EXPECT_EQ(r.action, FaultAction::Late);
    EXPECT_EQ(r.lateMs, 750u);
    // The rule before set atByte to 4096, so a parse resets any field its text does not give.
    EXPECT_EQ(r.atByte, 0u);
    ASSERT_TRUE(parseFaultRule("cddb-id:late:0:1:10", &r));  // a player reply held back
    EXPECT_EQ(r.lateMs, 10u);
    ASSERT_TRUE(parseFaultRule("config-read:cut:0:1:12", &r));  // a remote-control reply cut short
    EXPECT_EQ(r.action, FaultAction::Cut);
    EXPECT_EQ(r.atByte, 12u);
    // For trickle-mid-transfer the fifth field is atByte and the sixth is lateMs.
    ASSERT_TRUE(parseFaultRule("track-file:trickle-mid-transfer:0:1:500:20", &r));
    EXPECT_EQ(r.action, FaultAction::TrickleMidTransfer);
    EXPECT_EQ(r.atByte, 500u);
    EXPECT_EQ(r.lateMs, 20u);
    ASSERT_TRUE(parseFaultRule("track-file:trickle-mid-transfer:0:1:500", &r));
    EXPECT_EQ(r.lateMs, 1000u);                              // a byte a second when not said
    ASSERT_TRUE(parseFaultRule("create-album:hang:1", &r));  // any kind, the player's too
    EXPECT_EQ(r.action, FaultAction::Hang);
    EXPECT_EQ(r.skip, 1u);
    ASSERT_TRUE(parseFaultRule("add-track:hang-mid-transfer:3:1:65536", &r));
    EXPECT_EQ(r.action, FaultAction::HangMidTransfer);
    EXPECT_EQ(r.atByte, 65536u);
    ASSERT_TRUE(parseFaultRule("delete-track:error:4294967295:1000000000", &r));  // ten digits
    EXPECT_EQ(r.skip, 4294967295u);
    EXPECT_EQ(r.times, 1000000000u);
    // Refused: missing or unknown actions and kinds, too many or too few numbers for the action,
    // and actions a kind does not take. Also refused are numbers above 4294967295, more than ten
    // digits even for a small value, and any sign or space.
    for (const char* bad :
         {"who", "who:explode", "nothing:error", "who:error:x", "who:drop-mid-transfer", "who:error:1:2:3:4",
          "track-file:late:0:1:10", "add-track:late", "cddb-id:cut:0:1:5", "add-track:trickle-mid-transfer",
          "track-file:trickle-mid-transfer:0:1:2:3:4", "who:hang:0:1:2:3", "who:hang-mid-transfer",
          "who:error:4294967296", "who:error:00000000001", "who:error:-1", "who:error:+1", "who:error: 1"}) {
        EXPECT_FALSE(parseFaultRule(bad, &r)) << bad;
    }
}

TEST(FaultPlan, NamesRoundTrip) {
    // Relies on the kinds running from 0 to EndChanges without gaps.
    for (int k = 0; k <= static_cast<int>(RequestKind::EndChanges); ++k) {
        RequestKind kind = static_cast<RequestKind>(k), back;
        ASSERT_TRUE(parseRequestKind(requestKindName(kind), &back));
        EXPECT_EQ(back, kind);
    }
}

}  // namespace
