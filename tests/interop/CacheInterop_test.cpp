// The browse caches against the simulated server: the playlists of a generated library walked with
// the playlist cursor and read through their track lists, a playlist edited and committed in several
// pages and read back, a new playlist created, a cursor following the cache update that a commit
// causes (and re-synchronising on its outdated marker without one), and an artist's albums added.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BrowseCacheArtMedia.h"
#include "BrowseCachePL.h"
#include "BrowseGWCB.h"
#include "BrowseGateway.h"
#include "BrowsePLTracks.h"
#include "GatewayFixture.h"
#include "LibraryGenerator.h"

namespace {

struct IterReply {
    int cmdId = -1;
    int op = 0;
    int outcome = -1;
    GWCmdResult result;
};

// Records the cache completions and cache updates, waited for from the test thread.
class CacheLog : public BrowseGWCB, private interop::ReplyLog {
  public:
    void BGCB_ack_iter(int cmdId, int op, int outcome, const GWCmdResult& r) override {
        add(iters_, IterReply{cmdId, op, outcome, r});
    }
    void BGCB_cache_updated(uint32_t cacheId) override {
        add(updated_, IterReply{static_cast<int>(cacheId), 0, 0, GWCmdResult()});
    }
    void BGCB_ack_cache_updates(int cmdId, GWCmdResult r) override {
        add(subscriptions_, IterReply{cmdId, 0, 0, r});
    }

    IterReply iter(int cmdId) { return waitFor(iters_, cmdId); }
    IterReply updated(int cacheId) { return waitFor(updated_, cacheId); }
    IterReply subscribed(int cmdId) { return waitFor(subscriptions_, cmdId); }
    // Waits for n completions in all; the last of them (cmdId -1 when they did not come).
    IterReply nth(size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(interop::kWaitMs),
                          [&] { return iters_.size() >= n; });
        return iters_.size() >= n ? iters_[n - 1] : IterReply();
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return iters_.size();
    }

  private:
    std::vector<IterReply> iters_, updated_, subscriptions_;
};

template <typename Cache>
struct Released {
    void operator()(Cache* c) const { c->Release(); }
};
template <typename Cache>
using Ref = std::unique_ptr<Cache, Released<Cache>>;

class CacheInterop : public interop::GatewayInterop {
  protected:
    ~CacheInterop() override { disconnect(); }

    void open(const orvosim::SimLibrary& lib) {
        connect(lib);
        ASSERT_TRUE(startup());
        browse_ = gateway_->getBrowseGateway();
        ASSERT_NE(nullptr, browse_);
        browse_->setCallback(&log_);
    }
    // Loads playlist id into a fresh track list and reads every entry's id in order.
    std::vector<uint32_t> readPlaylist(uint32_t id) {
        Ref<BrowsePLTracks> l(browse_->createPLTracks(id, "", false));
        const IterReply loaded = log_.iter(l->resynch());
        EXPECT_EQ(GWCmdResult::OK, loaded.result.code) << loaded.result.toString();
        return ids(*l);
    }
    static std::vector<uint32_t> ids(BrowsePLTracks& l) {
        std::vector<uint32_t> out;
        int n = 0;
        if (l.getCount(n) != 0) return out;
        for (int k = 1; k <= n; ++k) {
            BrowseItem item;
            l.jumpNum(static_cast<uint32_t>(k));
            if (l.getCurrent(item) == 0) out.push_back(item.id);
        }
        return out;
    }
    std::vector<uint32_t> onServer(uint32_t id) {
        for (const orvosim::SimPlaylist& pl : sim_->library().playlists)
            if (pl.id == id) return pl.trackIds;
        return {};
    }
    // Synchronises c; its count.
    int synchronised(BrowseCacheIter& c) {
        int n = -1;
        const int id = c.getCount(n);
        EXPECT_GT(id, 0);
        EXPECT_NE(-1, log_.iter(id).cmdId);
        EXPECT_EQ(0, c.getCount(n));
        return n;
    }

    CacheLog log_;
    BrowseGateway* browse_ = nullptr;
};

TEST_F(CacheInterop, ThePlaylistsOfAGeneratedLibraryWalkedAndRead) {
    orvosim::SimLibrary lib = orvosim::generateLibrary({6, 10, 1, 1, 3});
    lib.playlists.push_back(
        {lib.freshPlaylistId(), std::string(4, '\xFF') + "Temp 1", {lib.albums[0].tracks[0].id}});
    open(lib);
    Ref<BrowseCachePL> playlists(browse_->createPlaylists());
    ASSERT_EQ(3, synchronised(*playlists));  // the temporary playlist is hidden
    std::vector<orvosim::SimPlaylist> expected(lib.playlists.begin(), lib.playlists.end() - 1);
    std::sort(expected.begin(), expected.end(),
              [](const orvosim::SimPlaylist& a, const orvosim::SimPlaylist& b) { return a.name < b.name; });
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        if (k > 0) {
            EXPECT_EQ(BCI_OK, log_.iter(playlists->fwd()).outcome);
        }
        BrowseItem item;
        ASSERT_EQ(0, playlists->getCurrent(item));
        EXPECT_EQ(expected[k].name, item.name);
        ASSERT_EQ(expected[k].id, item.id);
        const std::vector<uint32_t> tracks = readPlaylist(item.id);
        EXPECT_FALSE(tracks.empty());
        EXPECT_EQ(expected[k].trackIds, tracks);
    }
}

TEST_F(CacheInterop, APlaylistEditedAndCommittedInSeveralPagesIsReadBack) {
    const orvosim::SimLibrary lib = orvosim::generateLibrary({6, 20, 1, 1, 1});
    open(lib);
    const uint32_t id = lib.playlists[0].id;  // every second track: 60 of them
    Ref<BrowsePLTracks> l(browse_->createPLTracks(id, "", false));
    ASSERT_EQ(GWCmdResult::OK, log_.iter(l->resynch()).result.code);
    std::vector<uint32_t> edited = ids(*l);
    ASSERT_EQ(60u, edited.size());
    // Drop the first entry, move the new first to the end, then add an album's tracks with audio
    // after the last: the addition writes the list back by itself, in two commit pages.
    l->setFirst();
    ASSERT_TRUE(l->Delete());
    edited.erase(edited.begin());
    l->setFirst();
    ASSERT_TRUE(l->moveCurrent(static_cast<uint32_t>(edited.size() - 1)));
    std::rotate(edited.begin(), edited.begin() + 1, edited.end());
    for (const orvosim::SimTrack& t : lib.albums[3].tracks)
        if (t.hasMedia) edited.push_back(t.id);
    ASSERT_GT(edited.size(), 40u);
    sim_->clearTranscript();
    const size_t before = log_.count();
    const int fetch = l->add_album(lib.albums[3].id);
    EXPECT_EQ(BCI_OK, log_.iter(fetch).outcome);
    const IterReply written = log_.nth(before + 2);
    EXPECT_EQ(GWCmdResult::OK, written.result.code) << written.result.toString();
    EXPECT_EQ(edited, ids(*l));
    EXPECT_FALSE(l->modified());
    EXPECT_EQ(edited, onServer(id));
    EXPECT_EQ(edited, readPlaylist(id));
    size_t commits = 0;
    for (const std::string& r : requests()) commits += r == "SEARCH COMMIT";
    EXPECT_EQ(2u, commits);
}

TEST_F(CacheInterop, ANewPlaylistIsCreatedByItsFirstWrite) {
    const orvosim::SimLibrary lib = orvosim::generateLibrary({2, 3, 1});
    open(lib);
    Ref<BrowsePLTracks> l(browse_->createNewPLTracks("Road trip", false));
    for (const orvosim::SimTrack& t : lib.albums[1].tracks)
        ASSERT_TRUE(l->add_track(BrowseItem(LT_PLTRACKS, 0, t.id, t.name, true)));
    const IterReply written = log_.iter(l->flush());
    ASSERT_EQ(GWCmdResult::OK, written.result.code) << written.result.toString();
    ASSERT_NE(0u, l->listId());
    EXPECT_EQ("Road trip", l->name());
    const std::vector<uint32_t> expected{lib.albums[1].tracks[0].id, lib.albums[1].tracks[1].id,
                                         lib.albums[1].tracks[2].id};
    EXPECT_EQ(expected, readPlaylist(l->listId()));
}

TEST_F(CacheInterop, ACursorFollowsTheCacheUpdateOfACommit) {
    const orvosim::SimLibrary lib = orvosim::generateLibrary({2, 3, 1, 1, 2});
    open(lib);
    ASSERT_EQ(GWCmdResult::OK, log_.subscribed(browse_->setCacheUpdates(true)).result.code);
    Ref<BrowseCachePL> playlists(browse_->createPlaylists());
    ASSERT_EQ(2, synchronised(*playlists));
    Ref<BrowsePLTracks> fresh(browse_->createNewPLTracks("Aardvark", false));
    fresh->add_track(BrowseItem(LT_PLTRACKS, 0, lib.albums[0].tracks[0].id, "", true));
    ASSERT_EQ(GWCmdResult::OK, log_.iter(fresh->flush()).result.code);
    EXPECT_NE(-1, log_.updated(playlists->getCacheId()).cmdId);  // CACHE PLAYLIST CLOSE arrived
    EXPECT_EQ(3, synchronised(*playlists));
    BrowseItem item;
    ASSERT_EQ(0, playlists->getCurrent(item));
    EXPECT_EQ("Mix 01 <&> 100% \xE9t\xE9", item.name);  // re-found by id, now second
    int index = -1;
    EXPECT_EQ(0, playlists->getIndex(index));
    EXPECT_EQ(1, index);
}

TEST_F(CacheInterop, ACursorWhoseMarkerAnEditClosedSynchronisesAgain) {
    const orvosim::SimLibrary lib = orvosim::generateLibrary({2, 3, 1, 1, 2});
    open(lib);  // no cache updates: the cursor learns of the change from its outdated marker
    Ref<BrowseCachePL> playlists(browse_->createPlaylists());
    ASSERT_EQ(2, synchronised(*playlists));
    Ref<BrowsePLTracks> fresh(browse_->createNewPLTracks("Zulu", false));
    fresh->add_track(BrowseItem(LT_PLTRACKS, 0, lib.albums[0].tracks[0].id, "", true));
    ASSERT_EQ(GWCmdResult::OK, log_.iter(fresh->flush()).result.code);
    const IterReply moved = log_.iter(playlists->setLast());
    EXPECT_EQ(BCI_OK, moved.outcome);
    BrowseItem item;
    ASSERT_EQ(0, playlists->getCurrent(item));
    EXPECT_EQ("Zulu", item.name);
    int n = 0;
    EXPECT_EQ(0, playlists->getCount(n));
    EXPECT_EQ(3, n);
}

TEST_F(CacheInterop, AnArtistsAlbumsAddedToAPlaylist) {
    orvosim::SimLibrary lib = orvosim::generateLibrary({6, 4, 1});
    lib.albums[4].artist = lib.albums[1].artist;  // two albums of one artist
    open(lib);
    Ref<BrowsePLTracks> l(browse_->createNewPLTracks("By one artist", false));
    const size_t before = log_.count();
    ASSERT_GT(l->add_artgen(browse_->createArtistMedia(lib.albums[1].artist)), 0);
    // Two album fetches end the walk; then the write.
    const IterReply written = log_.nth(before + 2);
    EXPECT_EQ(GWCmdResult::OK, written.result.code) << written.result.toString();
    std::vector<const orvosim::SimAlbum*> albums{&lib.albums[1], &lib.albums[4]};
    std::sort(albums.begin(), albums.end(),
              [](const orvosim::SimAlbum* a, const orvosim::SimAlbum* b) { return a->title < b->title; });
    std::vector<uint32_t> expected;
    for (const orvosim::SimAlbum* a : albums)
        for (const orvosim::SimTrack& t : a->tracks)
            if (t.hasMedia) expected.push_back(t.id);
    ASSERT_NE(0u, l->listId());
    EXPECT_EQ(expected, onServer(l->listId()));
    EXPECT_EQ(expected, readPlaylist(l->listId()));
}

}  // namespace
