#include "LibraryGenerator.h"

#include <gtest/gtest.h>

#include "LibraryCompare.h"

namespace {

using namespace orvosim;

TEST(LibraryGenerator, IsDeterministicAndHasTheAwkwardCases) {
    LibraryShape shape{20, 7, 300};
    SimLibrary a = generateLibrary(shape), b = generateLibrary(shape);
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
    EXPECT_EQ(withoutCddb, 4u);
    EXPECT_EQ(withoutMedia, 20u);  // one track in seven
    EXPECT_GT(escaped, 0u);
    EXPECT_GT(high, 0u);
}

TEST(LibraryGenerator, SeedChangesCddbIdsAndMedia) {
    SimLibrary a = generateLibrary({3, 2, 64, 1}), b = generateLibrary({3, 2, 64, 2});
    EXPECT_NE(a.albums[0].cddbId, b.albums[0].cddbId);
    EXPECT_NE(a.albums[0].tracks[0].media, b.albums[0].tracks[0].media);
}

}  // namespace
