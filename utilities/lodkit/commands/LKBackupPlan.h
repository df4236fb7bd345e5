// The two space decisions of a backup, as pure functions of the albums' size estimates and of the
// drives' usable space: the plan made before anything is copied (do the albums fit on the drives,
// filled in the order given?), and the drive that each album goes to while copying. A drive is
// never revisited. No state; any thread (usable is called on the caller's thread).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// What one album needs: its size estimate, and the estimate of its largest track.
struct LKAlbumNeed {
    uint64_t total = 0;
    uint64_t largest = 0;
};

// The usable space of drive number drive, from 0.
using LKUsableSpace = std::function<uint64_t(unsigned drive)>;

// Places the albums in order: each goes on the current drive when total + largest fits in what is
// left there, else on the next drive that has that much usable space (what was left on the drives
// passed over is not used again); it then takes total from the drive's space. Nothing when every
// album fits on the drives 0 .. drives - 1; otherwise the sum of the totals of the first album
// that does not fit and of every album after it, in bytes (never 0).
std::optional<uint64_t> LKCapacityShortfall(const std::vector<LKAlbumNeed>& albums, unsigned drives,
                                            const LKUsableSpace& usable);

// The drive for an album that needs need bytes: from, when its usable space (read now) is at least
// need, else the first drive after it that has that much; drives when none has.
unsigned LKChooseDrive(uint64_t need, unsigned from, unsigned drives, const LKUsableSpace& usable);
