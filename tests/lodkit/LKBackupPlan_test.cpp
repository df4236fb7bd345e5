// The space decisions of a backup: the plan before copying and the drive of each album while
// copying, against drives given as lists of usable sizes.
#include "commands/LKBackupPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One mebibyte (1024 × 1024 bytes), so the larger rows read as sizes in MiB.
constexpr uint64_t kMiB = 1048576;

// Usable space of drives by index, and the drives that were asked.
struct Drives {
    // Usable bytes of each drive by index, in the order the plan tries them.
    std::vector<uint64_t> usable;
    // Each index passed to the space function, in call order, so a row can check which drives were
    // read and that none was read twice.
    std::vector<unsigned> asked;
    // The callable captures this, so the Drives object must outlive every call made through it. An
    // index at or past the end of usable reads as 0 bytes rather than failing.
    LKUsableSpace Function() {
        return [this](unsigned d) {
            asked.push_back(d);
            return d < usable.size() ? usable[d] : 0;
        };
    }
    unsigned Count() const { return static_cast<unsigned>(usable.size()); }
};

// In these rows an album fits when its two numbers together are at most what is left on the drive,
// but only the first number is taken from what is left. Worked case: drive 900 MiB, album {300,
// 10} fits (310 ≤ 900) and leaves 600, then album {500, 200} needs 700 > 600 and no drive follows,
// so the shortfall is 500 MiB. The shortfall sums the first number of the failing album and of
// every album after it, as in 50 + 7 + 5 = 62.
TEST(LKBackupPlanTest, CapacityShortfall) {
    const struct Row {
        const char* name;
        std::vector<LKAlbumNeed> albums;
        std::vector<uint64_t> drives;
        std::optional<uint64_t> shortfall;
        std::vector<unsigned> asked;  // the drives whose space was read, in order
    } rows[] = {
        {"the first album fits, the second moves to the next drive",
         {{600 * kMiB, 100 * kMiB}, {600 * kMiB, 100 * kMiB}},
         {1000 * kMiB, 5000 * kMiB},
         std::nullopt,
         {0, 1}},
        {"need equal to what is left fits", {{60, 40}, {40, 0}}, {100}, std::nullopt, {0}},
        {"one byte more does not", {{60, 40}, {40, 1}}, {100}, 40, {0}},
        {"a single drive too small for the last album reports that album's total",
         {{300 * kMiB, 10 * kMiB}, {500 * kMiB, 200 * kMiB}},
         {900 * kMiB},
         500 * kMiB,
         {0}},
        {"the totals of the failing album and all after it",
         {{10, 0}, {50, 10}, {7, 3}, {5, 5}},
         {40, 30},
         62,
         {0, 1}},
        {"what was left on a drive passed over is not used again",
         {{60, 0}, {80, 0}, {30, 0}},
         {100, 80},
         30,
         {0, 1}},
        {"a drive too small for the album is passed over for the next",
         {{50, 10}},
         {0, 59, 60},
         std::nullopt,
         {0, 1, 2}},
        {"no albums need nothing", {}, {0}, std::nullopt, {0}},
        {"albums without size fit on drives without space", {{0, 0}, {0, 0}}, {0}, std::nullopt, {0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Drives drives{row.drives, {}};
        EXPECT_EQ(LKCapacityShortfall(row.albums, drives.Count(), drives.Function()), row.shortfall);
        EXPECT_EQ(drives.asked, row.asked);
    }
}

// The expected drive is the first one at or after from whose usable space is at least the need.
// When none has room, the result is the drive count, for example 2 for two drives. A need of 0
// stays on from even when that drive has no space.
TEST(LKBackupPlanTest, ChooseDrive) {
    const struct Row {
        const char* name;
        uint64_t need;
        unsigned from;
        std::vector<uint64_t> drives;
        unsigned drive;
    } rows[] = {
        {"fits where it is", 100, 0, {100, 500}, 0},
        {"moves on when one byte short", 101, 0, {100, 500}, 1},
        {"never goes back to an earlier drive", 100, 1, {500, 50, 500}, 2},
        {"none has room: the number of drives", 600, 0, {100, 500}, 2},
        {"from the last drive with no room", 10, 1, {100, 0}, 2},
        {"nothing needed fits anywhere", 0, 1, {0, 0}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Drives drives{row.drives, {}};
        EXPECT_EQ(LKChooseDrive(row.need, row.from, drives.Count(), drives.Function()), row.drive);
    }
}

}  // namespace
