/*
 * Checks that libraryOf gives equal media to the same album title and track in two libraries and
 * different media otherwise, that media is 1001 bytes long, and that a track without media has an
 * empty media string.
 */
#include "SimAlbums.h"

#include <gtest/gtest.h>

namespace {

using simfixture::libraryOf;

TEST(SimAlbums, MediaFollowsTheWholeTitleAndTheTrack) {
    const orvosim::SimLibrary lib = libraryOf({{"First", ""}, {"Fourth", "", "MN"}});
    const orvosim::SimLibrary other = libraryOf({{"Other", ""}, {"First", ""}});
    const std::vector<orvosim::SimTrack>& first = lib.albums[0].tracks;
    EXPECT_EQ(first[0].media, other.albums[1].tracks[0].media);  // the same album in two libraries
    EXPECT_NE(first[0].media, lib.albums[1].tracks[0].media);    // titles sharing a first letter
    EXPECT_NE(first[0].media, first[1].media);
    EXPECT_EQ(1001u, first[0].media.size());
    EXPECT_FALSE(lib.albums[1].tracks[1].hasMedia);
    EXPECT_EQ("", lib.albums[1].tracks[1].media);
}

}  // namespace
