/*
 * Checks BrowseGateway against a server reached through the fixture's transport. Each request
 * helper is matched to the exact packet text it sends, and replies, ERROR and WARNING
 * acknowledgements are traced to the listener slot each reaches, with its code and number. Fake
 * caches, which join the gateway's registry on construction and stub every cursor operation, show
 * how UPDATE packets invalidate caches by list type, how track-database updates are handed out
 * only once wanted, and that a destroyed gateway detaches its caches. The last test pages a
 * generated album list and then fetches every album's tracks.
 */
#include "BrowseGateway.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BrowseCacheAlbumTracks.h"
#include "BrowseCacheImpl.h"
#include "BrowseGatewayFixture.h"
#include "CmdGateway.h"
#include "RcCmd_ALTER_ID.h"
#include "RcCmd_DELETE_ID.h"
#include "RcCmd_PRESET_SET.h"
#include "RcCmd_SEARCH_CACHE_FIND_ID.h"
#include "RcCmd_SEARCH_CACHE_FIND_ST.h"
#include "RcCmd_SEARCH_CACHE_LIST.h"
#include "RcCmd_SEARCH_CACHE_OPEN.h"
#include "RcLocalError.h"

namespace {

// Cursor operations a registry test never calls.
#define LODKIT_UNUSED_CURSOR_OPS              \
    void setCallback(BrowseGWCB*) override {} \
    int getState() override {                 \
        return 0;                             \
    }                                         \
    int fwd() override {                      \
        return -1;                            \
    }                                         \
    int bwd() override {                      \
        return -1;                            \
    }                                         \
    int setFirst() override {                 \
        return -1;                            \
    }                                         \
    int setLast() override {                  \
        return -1;                            \
    }                                         \
    int cursor(int, int) override {           \
        return -1;                            \
    }                                         \
    int setWrap(int) override {               \
        return 0;                             \
    }                                         \
    int getWrap() override {                  \
        return 0;                             \
    }                                         \
    int getCurrent(BrowseItem&) override {    \
        return -1;                            \
    }                                         \
    int isFirst(bool&) override {             \
        return -1;                            \
    }                                         \
    int isLast(bool&) override {              \
        return -1;                            \
    }                                         \
    int getCount(int&) override {             \
        return -1;                            \
    }                                         \
    int getIndex(int&) override {             \
        return -1;                            \
    }                                         \
    int resynch() override {                  \
        return -1;                            \
    }                                         \
    int getCacheId() override {               \
        return cacheId;                       \
    }

// A server-side cache of one list type that counts its invalidations; with releaseOnInvalidate it
// drops the test's reference from inside Invalidate, as a listener may.
class FakeCache : public BrowseCacheImpl {
  public:
    // The base constructor alone puts the cache in the gateway's registry: the update tests
    // construct caches and expect them invalidated without registering them.
    FakeCache(Gateway* gw, int type, bool releaseOnInvalidate = false)
        : BrowseCacheImpl(gw, false), type_(type), releaseOnInvalidate_(releaseOnInvalidate) {
        refct += 1;  // the test's reference
    }
    LODKIT_UNUSED_CURSOR_OPS
    void dosynch_(int) override {}
    int getListType() override { return type_; }
    // With releaseOnInvalidate the test's reference, possibly the last, is dropped inside
    // Invalidate, so the object can be gone when this returns.
    void Invalidate() override {
        ++invalidations;
        if (releaseOnInvalidate_) Release();
    }
    int invalidations = 0;
    // Read by getCacheId from the macro; stays 0.
    int cacheId = 0;

  private:
    int type_;
    bool releaseOnInvalidate_;
};

// An album-tracks cache whose only live behaviour is recording the track-database updates handed
// to it.
class FakeAlbumTracks : public BrowseCacheAlbumTracks {
  public:
    explicit FakeAlbumTracks(Gateway* gw) : BrowseCacheAlbumTracks(gw, 0, false, "", "", "", false) {
        refct += 1;
    }
    LODKIT_UNUSED_CURSOR_OPS
    int getListType() override { return LT_ALBUMTRACKS; }
    void Invalidate() override {}
    // Each update is copied in, so its fields can be compared after HandleUpdate returns.
    void TrackDBUpdate(const struct TrackDBUpdate& u) override { updates.push_back(u); }
    std::vector<struct TrackDBUpdate> updates;
    int cacheId = 0;
};

class BrowseGatewayTest : public BrowseGatewayFixture {
  protected:
    // Every test here starts against a server that answers only the start-up exchange, so requests
    // are just recorded and each reply comes from answerLast or failLast.
    void SetUp() override { startSilent(); }
};

struct EncodingRow {
    const char* name;
    std::function<std::string(BrowseGatewayTest&)> make;
    const char* expect;
};

// Describes the request that a directly built command carries.
template <typename Cmd>
std::string built(Cmd* cmd) {
    std::unique_ptr<Cmd> owned(cmd);
    return describe(owned->getPacket());
}

TEST_F(BrowseGatewayTest, RequestEncodings) {
    // send runs a gateway call and returns the last request text sent; cmd wraps a command built
    // directly, which needs no gateway.
    auto send = [](std::function<void(BrowseGateway*)> f) {
        return [f](BrowseGatewayTest& t) {
            f(t.bg());
            return t.lastRequest();
        };
    };
    auto cmd = [](std::function<std::string()> f) { return [f](BrowseGatewayTest&) { return f(); }; };
    const EncodingRow rows[] = {
        {"cache updates", send([](BrowseGateway* b) { b->setCacheUpdates(true); }),
         "STATUS server <UPDATE><CACHE><CLOSE>ON"},
        {"free", send([](BrowseGateway* b) { b->statusFree(); }), "STATUS server <FREE>"},
        {"free id", send([](BrowseGateway* b) { b->statusFreeId(2); }), "STATUS server <FREE><COMPR><ID>2"},
        {"delete album with tracks", send([](BrowseGateway* b) { b->deleteMedia(12, true); }),
         "DELETE server <MEDIA><ID>12<TRACK>"},
        {"delete album only", send([](BrowseGateway* b) { b->deleteMedia(12, false); }),
         "DELETE server <MEDIA><ID>12"},
        {"delete track", send([](BrowseGateway* b) { b->deleteTrack(12); }), "DELETE server <TRACK><ID>12"},
        {"delete playlist", send([](BrowseGateway* b) { b->deletePlaylist(5); }),
         "DELETE server <PLAYLIST><ID>5"},
        {"alter album", send([](BrowseGateway* b) { b->alterMedia(5, "n", "a", "g"); }),
         "ALTER server <MEDIA><ID>5<NAME>n<ARTIST>a<GENRE>g"},
        {"alter track", send([](BrowseGateway* b) { b->alterTrack(6, "n", ""); }),
         "ALTER server <TRACK><ID>6<NAME>n"},
        {"alter playlist", send([](BrowseGateway* b) { b->alterPlaylist(5, "Mix"); }),
         "ALTER server <PLAYLIST><ID>5<NAME>Mix"},
        {"alter nothing", cmd([] { return built(new RcCmd_ALTER_ID(5, "PLAYLIST", "", "", "")); }),
         "ALTER server <PLAYLIST><ID>5"},
        {"alter preset", send([](BrowseGateway* b) { b->alterPreset(9, "P"); }),
         "ALTER server <PRESET><ID>9<NAME>P"},
        {"preset of artist", send([](BrowseGateway* b) { b->presetSet(3, 1, 0, "Abba", false, ""); }),
         "PRESET server <ID>3<SET><ARTIST>Abba"},
        {"preset of id", send([](BrowseGateway* b) { b->presetSet(3, 3, 77, "", false, ""); }),
         "PRESET server <ID>3<SET><ID>77"},
        {"preset of other source", send([](BrowseGateway* b) { b->presetSet(3, 7, 77, "x", false, ""); }),
         "PRESET server <ID>3<SET>"},
        {"named library preset", send([](BrowseGateway* b) { b->presetSet(3, 0, 0, "", true, "All"); }),
         "PRESET server <ID>3<SET><LIBRARY><NAME>All"},
        {"preset clear", send([](BrowseGateway* b) { b->presetClear(4); }), "PRESET server <ID>4<CLEAR>"},
        {"reset", send([](BrowseGateway* b) { b->resetTrackDB(); }), "SEARCH server <RESET><TRACKDB>"},
        {"delete tag", send([](BrowseGateway* b) { b->deletetag(9); }), "SEARCH server <DELETE><TAG>9"},
        {"album", send([](BrowseGateway* b) { b->searchMedia(7); }), "SEARCH server <MEDIA><ID>7"},
        {"album 0", send([](BrowseGateway* b) { b->searchMedia(0); }), "SEARCH server <MEDIA><ID>"},
        {"track 0 full", send([](BrowseGateway* b) { b->searchTrack(0, true); }),
         "SEARCH server <TRACK><ID><FULL>"},
        {"track", send([](BrowseGateway* b) { b->searchTrack(9, false); }), "SEARCH server <TRACK><ID>9"},
        {"album tracks", send([](BrowseGateway* b) { b->searchMediaTracks(7, 1, 999, true); }),
         "SEARCH server <MEDIA><ID>7<TRACK><FROM>1<FOR>999<NONE>"},
        {"playlist tracks", send([](BrowseGateway* b) { b->searchPlaylistTracks(8, 5, 10, false); }),
         "SEARCH server <PLAYLIST><ID>8<TRACK><FROM>5<FOR>10"},
        {"genres open", send([](BrowseGateway* b) { b->doCacheListGenres(1, 10); }),
         "SEARCH server <CACHE><OPEN>GENRE"},
        {"presets open", send([](BrowseGateway* b) { b->doCacheListPresets(1, 10); }),
         "SEARCH server <CACHE><OPEN>PRESET"},
        {"open", cmd([] { return built(new RcCmd_SEARCH_CACHE_OPEN("ARTISTMEDIA", nullptr)); }),
         "SEARCH server <CACHE><OPEN>ARTISTMEDIA"},
        {"find id", cmd([] { return built(new RcCmd_SEARCH_CACHE_FIND_ID("m1", 42, nullptr)); }),
         "SEARCH server <CACHE><FIND><MARKER>m1<ID>42"},
        {"find id of 32 bits",
         cmd([] { return built(new RcCmd_SEARCH_CACHE_FIND_ID("m1", 0xC0000001u, nullptr)); }),
         "SEARCH server <CACHE><FIND><MARKER>m1<ID>3221225473"},
        {"find name next",
         cmd([] { return built(new RcCmd_SEARCH_CACHE_FIND_ST(nullptr, "m1", "", 1, "X", true)); }),
         "SEARCH server <CACHE><FIND><MARKER>m1<NAME>X<NEXT><FOR>"},
        {"find start prev",
         cmd([] { return built(new RcCmd_SEARCH_CACHE_FIND_ST(nullptr, "m1", "Ab", 2, "", false)); }),
         "SEARCH server <CACHE><FIND><MARKER>m1<START>Ab<PREV>"},
        {"list all", cmd([] {
             // The expected strings fit FROM = sixth number + eighth and FOR = seventh − eighth,
             // with a FROM of 1 and a FOR of 0 left out: here 1 + 0 and 0 − 0 add nothing.
             return built(new RcCmd_SEARCH_CACHE_LIST(nullptr, nullptr, nullptr, "m", false, 1, 0, 0));
         }),
         "SEARCH server <CACHE><LIST><MARKER>m"},
        {"list later page", cmd([] {
             // 1 + 4 gives FROM 5 and 10 − 4 gives FOR 6.
             return built(new RcCmd_SEARCH_CACHE_LIST(nullptr, nullptr, nullptr, "m", false, 1, 10, 4));
         }),
         "SEARCH server <CACHE><LIST><MARKER>m<FROM>5<FOR>6"},
        {"list count reached", cmd([] {
             // 5 + 3 gives FROM 8; 3 − 3 leaves no FOR, and the true flag adds FIXED.
             return built(new RcCmd_SEARCH_CACHE_LIST(nullptr, nullptr, nullptr, "m", true, 5, 3, 3));
         }),
         "SEARCH server <CACHE><LIST><MARKER>m<FROM>8<FIXED>"},
    };
    for (const EncodingRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.make(*this), row.expect);
    }
}

TEST_F(BrowseGatewayTest, TrackDBUpdateItemsDependOnServerVersion) {
    // items is a bit set: on 01.04, 3 becomes Audio and Text and 4 becomes CoverArt, while a 01.03
    // request carries no ITEM at all.
    struct Row {
        const char* version;
        bool on;
        uint8_t items;
        const char* expect;
    } rows[] = {
        {"01.03", true, 3, "STATUS server <UPDATE><TRACKDB>ON"},
        {"01.04", true, 3, "STATUS server <UPDATE><TRACKDB>ON<ITEM>Audio<ITEM>Text"},
        {"01.04", false, 4, "STATUS server <UPDATE><TRACKDB>OFF<ITEM>CoverArt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        // Each row restarts the session, so its version applies to that row's request only.
        startSilent(row.version);
        bg()->setTrackDBUpdates(row.on, row.items);
        EXPECT_EQ(lastRequest(), row.expect);
        EXPECT_EQ(bg()->trackDBUpdatesWanted(), row.on);  // set at send time, before any reply
    }
}

// One ERROR reply reaches both registered listeners in the delete slot, with code 2 and the number
// 12 read from the message's leading 0C.
TEST_F(BrowseGatewayTest, ResultFansOutToEveryListener) {
    RecordingBrowseGWCB second;
    ASSERT_TRUE(bg()->registerCB(&second));
    const int id = bg()->deleteMedia(12, true);
    failLast("ERROR", "0C album in use");
    for (RecordingBrowseGWCB* l : {&cb_, &second}) {
        ASSERT_EQ(l->calls.size(), 1u);
        EXPECT_EQ(l->calls[0].op, "delete");
        EXPECT_EQ(l->calls[0].cmdId, id);
        EXPECT_EQ(l->calls[0].result.code, 2);
        EXPECT_EQ(l->calls[0].result.num, 12);
        EXPECT_EQ(l->calls[0].result.message, "0C album in use");
    }
}

// Each edit's acknowledgement must arrive once, in its own slot and nowhere else.
TEST_F(BrowseGatewayTest, EditsReachTheirSlot) {
    struct Row {
        const char* name;
        std::function<int(BrowseGateway*)> send;
        const char* op;
        const char* ackKind;  // OK, ERROR or WARNING
    } rows[] = {
        {"delete track", [](BrowseGateway* b) { return b->deleteTrack(3); }, "delete", "OK"},
        {"delete playlist", [](BrowseGateway* b) { return b->deletePlaylist(3); }, "delete_playlist",
         "ERROR"},
        {"alter album", [](BrowseGateway* b) { return b->alterMedia(3, "n", "", ""); }, "alter", "WARNING"},
        {"alter playlist", [](BrowseGateway* b) { return b->alterPlaylist(3, "n"); }, "alter_playlist", "OK"},
        {"alter preset", [](BrowseGateway* b) { return b->alterPreset(3, "n"); }, "alter_preset", "ERROR"},
        {"preset clear", [](BrowseGateway* b) { return b->presetClear(3); }, "preset_clear", "OK"},
        {"reset", [](BrowseGateway* b) { return b->resetTrackDB(); }, "reset_trackdb", "ERROR"},
        {"trackdb updates", [](BrowseGateway* b) { return b->setTrackDBUpdates(true, 7); }, "trackdb_updates",
         "OK"},
        {"cache updates", [](BrowseGateway* b) { return b->setCacheUpdates(false); }, "cache_updates",
         "WARNING"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cb_.calls.clear();
        const int id = row.send(bg());
        if (std::string(row.ackKind) == "OK")
            answerLast({});
        else
            failLast(row.ackKind, "2A refused");
        const auto calls = cb_.of(row.op);
        ASSERT_EQ(cb_.calls.size(), 1u);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].cmdId, id);
        // The code is 0 for OK, 1 for WARNING and 2 for ERROR; the message's leading 2A comes back
        // as 42 for either failure.
        EXPECT_EQ(calls[0].result.code, std::string(row.ackKind) == "OK" ? 0 : row.ackKind[0] == 'E' ? 2 : 1);
        EXPECT_EQ(calls[0].result.num, std::string(row.ackKind) == "OK" ? 0 : 0x2A);
    }
}

// The OK reply is delivered, yet no listener slot is called.
TEST_F(BrowseGatewayTest, DeleteTagReportsNothing) {
    bg()->deletetag(4);
    answerLast({});
    EXPECT_TRUE(cb_.calls.empty());
}

// LEN 1:02:03 is 3600 + 120 + 3 = 3723 seconds; a MESSAGE of FULL sets the flag, and the reply
// without it leaves the flag false, with 0:10:00 giving 600.
TEST_F(BrowseGatewayTest, ReplyValuesReachTheListener) {
    bg()->presetSet(3, 0, 0, "", true, "All");
    answerLast({{"TOTAL", "12"}, {"NAME", "All tracks"}});
    bg()->statusFree();
    answerLast({{"FREE", "100"}, {"MAX", "200"}});
    bg()->statusFreeId(2);
    answerLast({{"FREE", ""}, {"COMPR", ""}, {"ID", "2"}, {"LEN", "1:02:03"}, {"MESSAGE", "FULL"}});
    bg()->statusFreeId(2);
    answerLast({{"FREE", ""}, {"COMPR", ""}, {"ID", "2"}, {"LEN", "0:10:00"}});

    const auto preset = cb_.of("preset_set");
    ASSERT_EQ(preset.size(), 1u);
    EXPECT_EQ(preset[0].a, 12u);
    EXPECT_EQ(preset[0].text, "All tracks");
    const auto free = cb_.of("status_free");
    ASSERT_EQ(free.size(), 1u);
    EXPECT_EQ(free[0].a, 100u);
    EXPECT_EQ(free[0].b, 200u);
    const auto freeId = cb_.of("status_free_id");
    ASSERT_EQ(freeId.size(), 2u);
    EXPECT_TRUE(freeId[0].flag);
    EXPECT_EQ(freeId[0].length.totalSeconds(), 3723u);
    EXPECT_FALSE(freeId[1].flag);
    EXPECT_EQ(freeId[1].length.totalSeconds(), 600u);
}

// Each reply lacks a value its slot needs, TOTAL for the preset, MAX for free space and FREE for
// the free-by-id reply, so none reaches a listener.
TEST_F(BrowseGatewayTest, RepliesWithoutTheirValuesDoNotComplete) {
    bg()->presetSet(3, 0, 0, "", false, "");
    answerLast({{"NAME", "x"}});
    bg()->statusFree();
    answerLast({{"FREE", "100"}});
    bg()->statusFreeId(2);
    answerLast({{"COMPR", ""}, {"ID", "2"}, {"LEN", "1:00:00"}});
    EXPECT_TRUE(cb_.calls.empty());
}

// Registering or unregistering the same listener twice returns false the second time; setCallback
// replaces every listener with the one given, and nullptr leaves none.
TEST_F(BrowseGatewayTest, ListenerRegistration) {
    RecordingBrowseGWCB a, b;
    bg()->unregisterCB(&cb_);
    EXPECT_TRUE(bg()->registerCB(&a));
    EXPECT_FALSE(bg()->registerCB(&a));
    EXPECT_TRUE(bg()->unregisterCB(&a));
    EXPECT_FALSE(bg()->unregisterCB(&a));
    bg()->setCallback(&a);
    bg()->setCallback(&b);
    EXPECT_EQ(bg()->listeners(), std::set<BrowseGWCB*>{&b});
    bg()->setCallback(nullptr);
    EXPECT_TRUE(bg()->listeners().empty());
}

// Each call hands out the next id, starting at 2.
TEST_F(BrowseGatewayTest, CacheIdsStartAtTwo) {
    EXPECT_EQ(bg()->nextCacheId(), 2u);
    EXPECT_EQ(bg()->nextCacheId(), 3u);
}

struct UpdateRow {
    const char* name;
    std::vector<TestParam> params;
    bool handled;
    // per cache type below: MEDIA, ARTIST, GENRE, ARTISTMEDIA, GENREMEDIA, PLAYLIST, PRESET, PLTRACKS
    std::vector<int> invalidated;
    bool playlistdbCall;
};

// An album update invalidates the album, artist-album and genre-album caches; an artist update the
// artist and artist-album ones; a genre update the genre and genre-album ones; a playlist or
// preset update only its own list; a PLAYLISTDB update only the playlist-tracks cache, and only it
// calls the listener.
TEST_F(BrowseGatewayTest, CacheAndPlaylistUpdatesInvalidateByListType) {
    const int types[] = {LT_MEDIA,      LT_ARTIST,   LT_GENRE,  LT_ARTISTMEDIA,
                         LT_GENREMEDIA, LT_PLAYLIST, LT_PRESET, LT_PLTRACKS};
    const UpdateRow rows[] = {
        {"albums", {{"CACHE", ""}, {"MEDIA", ""}, {"CLOSE", ""}}, true, {1, 0, 0, 1, 1, 0, 0, 0}, false},
        {"artists", {{"CACHE", ""}, {"ARTIST", ""}, {"CLOSE", ""}}, true, {0, 1, 0, 1, 0, 0, 0, 0}, false},
        {"genres", {{"CACHE", ""}, {"GENRE", ""}, {"CLOSE", ""}}, true, {0, 0, 1, 0, 1, 0, 0, 0}, false},
        {"playlists",
         {{"CACHE", ""}, {"PLAYLIST", ""}, {"CLOSE", ""}},
         true,
         {0, 0, 0, 0, 0, 1, 0, 0},
         false},
        {"presets", {{"CACHE", ""}, {"PRESET", ""}, {"CLOSE", ""}}, true, {0, 0, 0, 0, 0, 0, 1, 0}, false},
        {"playlist database", {{"PLAYLISTDB", ""}}, true, {0, 0, 0, 0, 0, 0, 0, 1}, true},
    };
    for (const UpdateRow& row : rows) {
        SCOPED_TRACE(row.name);
        cb_.calls.clear();
        std::vector<FakeCache*> caches;
        // Fresh caches for each row, one per type, so the counts cover that row's update alone;
        // Release drops the test's reference once checked.
        for (int t : types) caches.push_back(new FakeCache(gw_.get(), t));
        transport_.inject(packetText("UPDATE", row.params));
        transport_.deliverAll();
        for (size_t i = 0; i < caches.size(); ++i) {
            EXPECT_EQ(caches[i]->invalidations, row.invalidated[i]) << listTypeToString(types[i]);
            caches[i]->Release();
        }
        EXPECT_EQ(cb_.of("playlistdb_update").size(), row.playlistdbCall ? 1u : 0u);
    }
    Packet pkt;
    EXPECT_FALSE(bg()->HandleUpdate(pkt, 11, 5, 0, 0, 0, 0, 0));  // CACHE mode 5
    EXPECT_FALSE(bg()->HandleUpdate(pkt, 4, 0, 0, 0, 0, 0, 0));   // not a browse update
}

// Invalidate on the first cache releases the second, which follows it in the registry, and then
// itself; the registry walk must skip both. A cache made afterwards is invalidated exactly once,
// showing the registry still works.
TEST_F(BrowseGatewayTest, CacheReleasedDuringInvalidationIsSkippedSafely) {
    // The first cache drops the last reference on itself and on the second from inside Invalidate.
    auto* second = new FakeCache(gw_.get(), LT_MEDIA);
    struct Releasing : FakeCache {
        Releasing(Gateway* gw, FakeCache* other) : FakeCache(gw, LT_MEDIA, true), other_(other) {}
        void Invalidate() override {
            other_->Release();
            FakeCache::Invalidate();
        }
        FakeCache* other_;
    };
    auto* first = new Releasing(gw_.get(), second);
    // Unregistering and registering again moves second behind first.
    bg()->UnRegisterCacheIter(second);
    bg()->RegisterCacheIter(second);  // second now follows first in the registry
    (void)first;
    bg()->invalidateCaches(LT_MEDIA);  // ASan reports any use of the released caches
    auto* third = new FakeCache(gw_.get(), LT_MEDIA);
    bg()->invalidateCaches(LT_MEDIA);
    EXPECT_EQ(third->invalidations, 1);
    third->Release();
}

// Until updates are wanted, HandleUpdate still returns true but hands nothing to the cache or any
// listener. After setTrackDBUpdates(true, 7), the cache and both listeners get one update whose
// items are Text 2 + CoverArt 4 = 6.
TEST_F(BrowseGatewayTest, TrackDBUpdatesOnlyOnceWanted) {
    Packet pkt;
    ASSERT_TRUE(pkt.AddParam("TRACKDB", ""));
    pkt.AddParam("INFO", "ALTER");
    pkt.AddParam("ITEM", "Text");
    pkt.AddParam("ITEM", "CoverArt");
    auto* list = new FakeAlbumTracks(gw_.get());
    EXPECT_TRUE(bg()->HandleUpdate(pkt, 5, TDBU_ALTER, 4, 9, 0, 0, 0));
    EXPECT_TRUE(list->updates.empty());
    EXPECT_TRUE(cb_.calls.empty());

    RecordingBrowseGWCB second;
    bg()->registerCB(&second);
    bg()->setTrackDBUpdates(true, 7);
    EXPECT_TRUE(bg()->HandleUpdate(pkt, 5, TDBU_ALTER, 4, 9, 0, 0, 0));
    // The playlist-database update reaches each registered listener once.
    EXPECT_TRUE(bg()->HandlePlaylistDBUpdate(pkt));
    ASSERT_EQ(list->updates.size(), 1u);
    const auto calls = cb_.of("trackdb_update");
    ASSERT_EQ(calls.size(), 1u);
    const auto secondCalls = second.of("trackdb_update");
    ASSERT_EQ(secondCalls.size(), 1u);
    for (RecordingBrowseGWCB* l : {&cb_, &second}) EXPECT_EQ(l->of("playlistdb_update").size(), 1u);
    for (const TrackDBUpdate& u : {list->updates[0], calls[0].update, secondCalls[0].update}) {
        EXPECT_EQ(u.update_type, TDBU_ALTER);
        EXPECT_EQ(u.items_changed, 6u);
        EXPECT_EQ(u.mediaid, 4u);
        EXPECT_EQ(u.trackid, 9u);
    }
    list->Release();
}

// Names map to bits Audio 1, Text 2, CoverArt 4; no ITEM, or only unrecognised names, gives all
// three, 7, and an unrecognised name beside Audio is ignored, giving 1.
TEST(BrowseGatewayItems, ChangedItemKinds) {
    struct Row {
        const char* name;
        std::vector<std::string> items;
        uint32_t expect;
    } rows[] = {
        {"none given", {}, 7},
        {"text and cover art", {"Text", "CoverArt"}, 6},
        {"unknown spelling only", {"text"}, 7},
        {"unknown spelling and audio", {"text", "Audio"}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Packet pkt;
        pkt.AddParam("TRACKDB", "");
        pkt.AddParam("INFO", "MEDIA");
        for (const std::string& i : row.items) pkt.AddParam("ITEM", i);
        TrackDBUpdate u;
        EXPECT_TRUE(BrowseGateway::parseTrackDBUpdateItems(pkt, 0, 3, 0, u));
        EXPECT_EQ(u.items_changed, row.expect);
        EXPECT_EQ(u.mediaid, 3u);
    }
    // An update_type of 9 has no name and prints as unknown_enum_value; the other fields print as
    // numbers.
    std::ostringstream os;
    os << TrackDBUpdate{9, 6, 3, 4};
    EXPECT_EQ(os.str(), "TrackDBUpdate[update_type unknown_enum_value items_changed 6 mediaid 3 trackid 4");
}

// The gateway is deleted while both caches still hold references; its destructor must clear their
// gateway pointers.
TEST(BrowseGatewayLifetime, DestroyedGatewayDetachesItsCaches) {
    FakeTransport transport;
    RecordingGatewayCB gcb;
    auto* gw = new Gateway(kTestGatewayName, &gcb);
    ASSERT_TRUE(runStartup(*gw, transport, gcb, TestServer(), true, false, true));
    auto* cache = new FakeCache(gw, LT_MEDIA);
    auto* list = new FakeAlbumTracks(gw);
    delete gw;
    EXPECT_EQ(cache->gateway(), nullptr);
    EXPECT_EQ(list->gateway(), nullptr);
    cache->Release();  // would reach the destroyed gateway if it were still attached
    list->Release();
}

TEST_F(BrowseGatewayTest, FetchesAlbumListThenEveryAlbumsTracks) {
    BrowseTestServer server = BrowseTestServer::generated(25, 3);
    server.pageSize = 10;
    startWith(server);
    // 25 generated albums in pages of 10 arrive as one list_media callback holding every entry and
    // the total.
    const int listId = bg()->doCacheListMedia("", false, 1, 999999);
    transport_.deliverAll();
    const auto lists = cb_.of("list_media");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].cmdId, listId);
    EXPECT_EQ(lists[0].result.code, 0);
    EXPECT_EQ(lists[0].a, 25u);
    ASSERT_EQ(lists[0].entries.size(), 25u);
    EXPECT_EQ(transport_.numSent(), 4u);  // OPEN, then pages from 1, 11 and 21

    // Each album's three tracks come back in a single reply.
    for (const BrowseItem& album : lists[0].entries) {
        cb_.calls.clear();
        const int id = bg()->searchMediaTracks(album.id, 1, 999, true);
        transport_.deliverAll();
        const auto tracks = cb_.of("media_tracks");
        ASSERT_EQ(tracks.size(), 1u) << album;
        EXPECT_EQ(tracks[0].cmdId, id);
        EXPECT_TRUE(tracks[0].flag);  // EOF
        ASSERT_EQ(tracks[0].entries.size(), 3u);
        // The second track's id is the album's id plus 2.
        EXPECT_EQ(tracks[0].entries[1].id, album.id + 2);
        EXPECT_FALSE(tracks[0].entries[1].media);  // track 2 has no audio
        EXPECT_TRUE(tracks[0].entries[2].media);
    }
}

}  // namespace
