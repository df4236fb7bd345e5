/*
 * Checks SimLibrary's lookup index against plain list scans. After each change, an indexed and an
 * unindexed copy must give the same answers from findAlbum, findArtist, findTrack and hasCddb.
 * Lists rearranged by hand behind the index must still be found where they now are. Names collects
 * every id the libraries hold plus shifted ids, so misses are compared as well as hits.
 */
#include "SimLibrary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "LibraryGenerator.h"

namespace {

using orvosim::SimAlbum;
using orvosim::SimLibrary;
using orvosim::SimTrack;

// Every album, track and artist id and CDDB id either library holds, and some that neither holds.
struct Names {
    // The sets only grow, so ids of deleted albums and tracks stay in them and must then miss in
    // both libraries.
    std::set<uint32_t> albums, tracks, artists;
    std::set<std::string> cddbs{"", "00000000", "no such id"};
    void of(const SimLibrary& lib) {
        for (const SimAlbum& a : lib.albums) {
            albums.insert({a.id, a.id + 1000});
            cddbs.insert(a.cddbId);
            for (const SimTrack& t : a.tracks) tracks.insert({t.id, t.id + 100000});
        }
        for (const orvosim::SimArtist& a : lib.artists) artists.insert({a.id, a.id + 1000});
    }
};

// Expects indexed to answer every lookup of names as plain, which reads its lists.
void expectSameAnswers(SimLibrary& indexed, SimLibrary& plain, const Names& names) {
    // A failed lookup maps to id 0, so a null from one side against a hit from the other shows up
    // as a mismatch.
    auto idOf = [](const auto* p) { return p ? p->id : 0u; };
    for (uint32_t id : names.albums) EXPECT_EQ(idOf(plain.findAlbum(id)), idOf(indexed.findAlbum(id))) << id;
    for (uint32_t id : names.artists)
        EXPECT_EQ(idOf(plain.findArtist(id)), idOf(indexed.findArtist(id))) << id;
    for (uint32_t id : names.tracks) {
        SimAlbum *inPlain = nullptr, *inIndexed = nullptr;
        EXPECT_EQ(idOf(plain.findTrack(id, &inPlain)), idOf(indexed.findTrack(id, &inIndexed))) << id;
        EXPECT_EQ(idOf(inPlain), idOf(inIndexed)) << id;
    }
    for (const std::string& cddb : names.cddbs) EXPECT_EQ(plain.hasCddb(cddb), indexed.hasCddb(cddb)) << cddb;
}

// The changes a server makes, each applied to both libraries; every lookup agrees after each.
TEST(SimLibraryIndex, AnswersAsTheListsAfterEveryChange) {
    SimLibrary plain = orvosim::generateLibrary({12, 3, 8, 1, 0, true});
    SimLibrary indexed = plain;
    indexed.buildIndex();
    Names names;
    names.of(plain);
    // Album 3's CDDB id is later given to album 0, so two albums share it. Deleting one of them
    // must leave hasCddb true through the other.
    const std::string shared = plain.albums[3].cddbId;
    const std::pair<const char*, void (*)(SimLibrary&, const std::string&)> changes[] = {
        {"the first album deleted", [](SimLibrary& l, const std::string&) { l.deleteAlbum(l.albums[0].id); }},
        {"a middle album deleted", [](SimLibrary& l, const std::string&) { l.deleteAlbum(l.albums[4].id); }},
        {"a track deleted",
         [](SimLibrary& l, const std::string&) { l.deleteTrack(l.albums[1].tracks[1].id); }},
        {"an album made",
         [](SimLibrary& l, const std::string&) {
             uint32_t album = l.createAlbum("New", "feedf00d", "Rock", "", l.createArtist("Newcomer"));
             l.addTrack(album, "One", 3, 60, "bytes");
         }},
        {"a track appended",
         [](SimLibrary& l, const std::string&) {
             SimTrack t;
             t.id = l.freshTrackId();
             l.appendTrack(l.albums.back().id, t);
         }},
        {"a CDDB id given that another album has",
         [](SimLibrary& l, const std::string& cddb) { l.setCddb(&l.albums[0], cddb); }},
        {"one of its two albums deleted",
         [](SimLibrary& l, const std::string& cddb) {
             for (const SimAlbum& a : l.albums)
                 if (a.cddbId == cddb) return (void)l.deleteAlbum(a.id);
         }},
        {"a CDDB id replaced",
         [](SimLibrary& l, const std::string&) { l.setCddb(&l.albums[2], "c0ffee00"); }},
    };
    // The changes run in order, each on top of the previous one, and Names is refreshed after each
    // so newly made ids are checked too.
    for (const auto& [what, change] : changes) {
        change(plain, shared);
        change(indexed, shared);
        names.of(plain);
        SCOPED_TRACE(what);
        expectSameAnswers(indexed, plain, names);
    }
}

// The lists changed behind the index (two albums swapped, a track moved) are found where they are;
// a copy is not indexed, so its lists may be changed as they are.
TEST(SimLibraryIndex, FindsWhatMovedBehindItAndLeavesCopiesUnindexed) {
    // After buildIndex, swapping albums and moving a track edit the lists directly, without
    // library calls. The finds must still return the current positions and owning album.
    SimLibrary lib = orvosim::generateLibrary({6, 2, 8});
    lib.buildIndex();
    std::swap(lib.albums[0], lib.albums[5]);
    SimTrack moved = lib.albums[1].tracks[0];
    lib.albums[1].tracks.erase(lib.albums[1].tracks.begin());
    lib.albums[2].tracks.push_back(moved);
    SimAlbum* album = nullptr;
    EXPECT_EQ(&lib.albums[0], lib.findAlbum(lib.albums[0].id));
    EXPECT_EQ(&lib.albums[5], lib.findAlbum(lib.albums[5].id));
    EXPECT_NE(nullptr, lib.findTrack(moved.id, &album));
    EXPECT_EQ(&lib.albums[2], album);

    // Both the CDDB id and the added track are edited straight into the copy's lists, and lookups
    // on the copy must still find them.
    SimLibrary copy = lib;
    copy.albums[3].cddbId = "abcdef01";
    SimTrack added;
    added.id = copy.freshTrackId();
    copy.albums[3].tracks.push_back(added);
    EXPECT_TRUE(copy.hasCddb("abcdef01"));
    EXPECT_NE(nullptr, copy.findTrack(copy.albums[3].tracks.back().id));
}

}  // namespace
