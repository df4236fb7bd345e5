/*
 * Decides where albums go from their size estimates and each drive's usable space: a fill of the
 * drives in order before copying, and the drive choice while copying.
 */
#include "commands/LKBackupPlan.h"

std::optional<uint64_t> LKCapacityShortfall(const std::vector<LKAlbumNeed>& albums, unsigned drives,
                                            const LKUsableSpace& usable) {
    unsigned drive = 0;
    uint64_t free = drives > 0 ? usable(0) : 0;
    for (size_t i = 0; i < albums.size(); ++i) {
        // Room for total plus largest is required but only total is taken: total 10, largest 4 on
        // 20 free fits and leaves 10.
        const uint64_t need = albums[i].total + albums[i].largest;
        while (need > free) {
            if (++drive >= drives) {
                uint64_t rest = 0;
                for (size_t j = i; j < albums.size(); ++j) rest += albums[j].total;
                return rest;
            }
            free = usable(drive);
        }
        free -= albums[i].total;  // need <= free, and total <= need
    }
    return std::nullopt;
}

unsigned LKChooseDrive(uint64_t need, unsigned from, unsigned drives, const LKUsableSpace& usable) {
    for (unsigned drive = from; drive < drives; ++drive) {
        if (need <= usable(drive)) return drive;
    }
    return drives;
}
