/*
 * Tests compareLibraries, which returns a list of differences between two libraries, empty when
 * they match. Its options can make the comparison stricter or more lenient.
 */
#include "LibraryCompare.h"

#include <gtest/gtest.h>

#include "LibraryGenerator.h"

namespace {

using namespace orvosim;

TEST(LibraryCompare, IgnoresIdsAndOrderButNotContent) {
    SimLibrary a = generateLibrary({4, 3, 40});
    SimLibrary b = a;
    std::swap(b.albums[0], b.albums[3]);
    for (SimAlbum& album : b.albums) album.id += 100;
    EXPECT_TRUE(compareLibraries(a, b).empty());
    // The same swapped and renumbered copy stops matching once the first option is set.
    EXPECT_FALSE(compareLibraries(a, b, CompareOptions{true, false, false}).empty());

    struct Row {
        const char* name;
        void (*damage)(SimLibrary&);
    };
    const Row rows[] = {
        {"media byte", [](SimLibrary& l) { l.albums[1].tracks[0].media[5] ^= 1; }},
        {"track name", [](SimLibrary& l) { l.albums[1].tracks[2].name += "x"; }},
        {"format", [](SimLibrary& l) { l.albums[2].tracks[0].format = 9; }},
        {"cddb id", [](SimLibrary& l) { l.albums[0].cddbId = "x"; }},
        {"missing track", [](SimLibrary& l) { l.albums[0].tracks.pop_back(); }},
        {"missing album", [](SimLibrary& l) { l.albums.pop_back(); }},
    };
    // Each row damages a fresh copy of a in one place, and that single change must show as a
    // difference.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimLibrary damaged = a;
        row.damage(damaged);
        EXPECT_FALSE(compareLibraries(a, damaged).empty());
    }
}

TEST(LibraryCompare, CanSkipTracksWithoutMedia) {
    SimLibrary a = generateLibrary({7, 7, 10});
    SimLibrary b = a;
    for (SimAlbum& album : b.albums) {
        auto& t = album.tracks;
        t.erase(std::remove_if(t.begin(), t.end(), [](const SimTrack& x) { return !x.hasMedia; }), t.end());
    }
    EXPECT_FALSE(compareLibraries(a, b).empty());
    // The third option lets b, from which every track without media was removed, match a.
    EXPECT_TRUE(compareLibraries(a, b, CompareOptions{false, false, true}).empty());
}

}  // namespace
