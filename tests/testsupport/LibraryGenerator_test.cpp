/*
 * Tests generateLibrary, whose shape gives the albums, tracks per album and media bytes per track,
 * then a seed and further settings. The same shape must give the same library. The generated data
 * must also hold the awkward cases other tests rely on.
 */
#include "LibraryGenerator.h"

#include <gtest/gtest.h>

#include "LibraryCompare.h"

namespace {

using namespace orvosim;

TEST(LibraryGenerator, IsDeterministicAndHasTheAwkwardCases) {
    LibraryShape shape{20, 7, 300};
    SimLibrary a = generateLibrary(shape), b = generateLibrary(shape);
    // Even with the first two options set, two libraries from one shape show no difference.
    EXPECT_TRUE(compareLibraries(a, b, CompareOptions{true, true, false}).empty());
    ASSERT_EQ(a.albums.size(), 20u);
    size_t withoutCddb = 0, withoutMedia = 0, escaped = 0, high = 0;
    for (const SimAlbum& album : a.albums) {
        ASSERT_EQ(album.tracks.size(), 7u);
        withoutCddb += album.cddbId.empty();
        escaped += album.title.find_first_of("#$%<>@\\~") != std::string::npos;
        high += album.title.find('\xE9') != std::string::npos;
        for (const SimTrack& t : album.tracks) {
            EXPECT_NE(t.id, 0u);
            EXPECT_EQ(t.media.size(), t.hasMedia ? 300u : 0u);
            withoutMedia += !t.hasMedia;
        }
    }
    // 4 of the 20 albums have no cddb id, and 20 of the 140 tracks have no media.
    EXPECT_EQ(withoutCddb, 4u);
    EXPECT_EQ(withoutMedia, 20u);  // one track in seven
    EXPECT_GT(escaped, 0u);
    EXPECT_GT(high, 0u);
}

TEST(LibraryGenerator, SeedChangesCddbIdsAndMedia) {
    // Only the fourth shape field, the seed, differs between a and b.
    SimLibrary a = generateLibrary({3, 2, 64, 1}), b = generateLibrary({3, 2, 64, 2});
    EXPECT_NE(a.albums[0].cddbId, b.albums[0].cddbId);
    EXPECT_NE(a.albums[0].tracks[0].media, b.albums[0].tracks[0].media);
}

// A smaller library of the same shape is the start of a larger one, so that a server can be given
// some of another's albums; with allMedia no track lacks media.
TEST(LibraryGenerator, FewerAlbumsAreTheFirstAlbumsAndAllMediaFillsEveryTrack) {
    for (bool allMedia : {false, true}) {
        SCOPED_TRACE(allMedia);
        SimLibrary large = generateLibrary({12, 7, 64, 1, 0, allMedia}),
                   small = generateLibrary({5, 7, 64, 1, 0, allMedia});
        // Cut to 5 albums, the larger library must equal the smaller one. 5 of its 35 tracks lack
        // media unless allMedia is set.
        large.albums.resize(5);
        EXPECT_TRUE(compareLibraries(small, large, CompareOptions{true, true, false}).empty());
        size_t withoutMedia = 0;
        for (const SimAlbum& album : large.albums) {
            for (const SimTrack& t : album.tracks) withoutMedia += !t.hasMedia;
        }
        EXPECT_EQ(withoutMedia, allMedia ? 0u : 5u);
    }
}

}  // namespace
