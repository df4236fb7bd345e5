// The simulated server's playout zones and online service at the wire: what a zone answers, the
// updates that follow a change once subscribed (and only then), refusals, and faults by kind.
#include "RcPlayout.h"

#include <gtest/gtest.h>

#include "RcWire.h"
#include "SimTestClient.h"

namespace {

using namespace orvosim;
using namespace simtest;
using Strings = std::vector<std::string>;

// Adds a zone named P1 to the small library. startSim receives its own copy, so album_ holds the
// first album as it was when the server started.
class SimZoneTest : public testing::Test {
  protected:
    void serve(FaultPlan faults = FaultPlan()) {
        SimLibrary lib = smallLibrary();
        SimZone zone;
        zone.name = "P1";
        lib.zones.push_back(zone);
        server_ = startSim(lib, std::move(faults));
        ASSERT_TRUE(server_);
        ASSERT_EQ(client_.connect(server_->options().address, 6789), 0);
        album_ = lib.albums[0];
    }
    // Returns the whole reply packet, so tests can check its tags and values as well as the
    // flattened texts.
    SimPacket ask(const std::string& dest, const std::string& cmd, std::vector<SimParam> params) {
        SimPacket req = request(cmd, std::move(params), 'B');
        req.dest = dest;
        return exchange(client_, req);
    }
    // The next packet the server sends, decoded; cmd empty when none comes.
    SimPacket next() {
        SimPacket p;
        // The parse result is ignored; when nothing parses, p stays default-constructed with an
        // empty cmd.
        rcParse(client_.readLine(), &p);
        return p;
    }

    std::unique_ptr<SimServer> server_;
    TestClient client_;
    SimAlbum album_;
};

TEST_F(SimZoneTest, WhoNamesTheZoneAndAZoneAnswersItsStatus) {
    serve();
    EXPECT_EQ(paramTexts(ask("server", "WHO", {{"DESTINATION", ""}})),
              (Strings{"OK=", "DESTINATION=server", "DESTINATION=P1"}));
    EXPECT_EQ(paramTexts(ask("P2", "STATUS", {{"MODE", ""}})),
              (Strings{"ERROR=", "MESSAGE=01 Unknown destination"}));
    EXPECT_EQ(paramTexts(ask("P1", "STATUS", {{"TRACK", ""}})),
              (Strings{"ERROR=", "MESSAGE=02 Nothing selected"}));
    const std::string id = std::to_string(album_.id);
    Strings selected = paramTexts(ask("P1", "SELECT", {{"ID", id}, {"PLAY", ""}}));
    ASSERT_EQ(selected.size(), 7u);
    // LEN is dropped by position because its value is not checked here; the remaining six
    // parameters are compared exactly.
    selected.erase(selected.begin() + 5);  // LEN
    EXPECT_EQ(selected, (Strings{"OK=", "ID=" + id, "NUM=1", "ORIG=1", "TOTAL=3", "TYPE=MEDIA"}));
    EXPECT_EQ(paramTexts(ask("P1", "STATUS", {{"MODE", ""}})), (Strings{"OK=", "MODE=PLAY"}));
    const Strings track = paramTexts(ask("P1", "STATUS", {{"TRACK", ""}}));
    EXPECT_EQ(track[1], "ID=" + std::to_string(album_.tracks[0].id));
    // SEARCH for a track with an empty ID returns the zone's current track, the same one STATUS
    // reports.
    EXPECT_EQ(paramTexts(ask("P1", "SEARCH", {{"TRACK", ""}, {"ID", ""}}))[1], track[1]);  // the zone's track
}

TEST_F(SimZoneTest, UpdatesFollowAChangeOnlyOnceSubscribed) {
    serve();
    const std::string id = std::to_string(album_.id);
    ask("P1", "SELECT", {{"ID", id}});
    EXPECT_TRUE(client_.quietFor(100));  // no subscription, no update
    // Track, mode and level updates are subscribed only after the selection, which is why the
    // selection sent nothing.
    ask("P1", "STATUS", {{"UPDATE", ""}, {"EVERY", "50"}, {"TRACK", "ON"}, {"MODE", "ON"}});
    ask("P1", "STATUS", {{"UPDATE", ""}, {"PLAY", ""}, {"LEVEL", "ON"}});
    EXPECT_EQ(ask("P1", "PLAY", {}).params.at(0).tag, "OK");
    SimPacket mode = next();
    EXPECT_EQ(mode.cmd, "UPDATE");
    EXPECT_EQ(mode.source, "P1");
    EXPECT_EQ(mode.dest, "GatewayConnection");
    EXPECT_EQ(paramTexts(mode), (Strings{"MODE=PLAY", "ID=" + std::to_string(album_.tracks[0].id),
                                         "POS=0:00:00", "MSECS=0", "NUM=1", "ORIG=1"}));
    // The reply shows the new level, balance and mute state. The update that follows adds
    // FIXED=NO, which the reply does not include.
    EXPECT_EQ(paramTexts(ask("P1", "PLAY", {{"LEVEL", ""}, {"REL", "-60"}, {"MUTE", ""}, {"TOGGLE", ""}})),
              (Strings{"OK=", "PLAY=", "LEVEL=0", "BALANCE=0", "MUTE=ON"}));
    EXPECT_EQ(paramTexts(next()), (Strings{"PLAY=", "LEVEL=0", "BALANCE=0", "MUTE=ON", "FIXED=NO"}));
}

// Each row optionally runs one lookup on the first album and then polls the service. The state's
// ID goes 1, 2, 3 with each lookup. The groups list only the kinds the last lookup covered, plus
// Any: FULL covers Text and CoverArt, so Any reports DONE=2.
TEST_F(SimZoneTest, TheLookupServicePollReportsTheKindsOfTheLastLookup) {
    serve();
    ASSERT_EQ(ask("server", "ONLINE", {{"WANT", ""}, {"ON", ""}}).params.at(0).tag, "OK");
    const std::string album = std::to_string(album_.id);
    struct Row {
        const char* name;
        std::vector<SimParam> lookup;  // none: the poll before any lookup
        Strings state, groups;
    } rows[] = {
        {"before any lookup",
         {},
         {"EVENT=None", "STATUS=IDLE", "ID=NONE"},
         {"ITEM=Any", "DONE=0", "FAILED=0", "LEFT=0"}},
        {"text",
         {{"ITEM", "Text"}},
         {"EVENT=Finished", "STATUS=IDLE", "ID=1"},
         {"ITEM=Text", "DONE=1", "FAILED=0", "LEFT=0", "ITEM=Any", "DONE=1", "FAILED=0", "LEFT=0"}},
        {"cover art",
         {{"ITEM", "CoverArt"}},
         {"EVENT=Finished", "STATUS=IDLE", "ID=2"},
         {"ITEM=CoverArt", "DONE=1", "FAILED=0", "LEFT=0", "ITEM=Any", "DONE=1", "FAILED=0", "LEFT=0"}},
        {"full",
         {{"FULL", ""}},
         {"EVENT=Finished", "STATUS=IDLE", "ID=3"},
         {"ITEM=Text", "DONE=1", "FAILED=0", "LEFT=0", "ITEM=CoverArt", "DONE=1", "FAILED=0", "LEFT=0",
          "ITEM=Any", "DONE=2", "FAILED=0", "LEFT=0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.lookup.empty()) {
            std::vector<SimParam> params{{"MEDIA", ""}, {"ID", album}};
            params.insert(params.end(), row.lookup.begin(), row.lookup.end());
            ASSERT_EQ(ask("server", "LOOKUP", params).params.at(0).tag, "OK");
        }
        Strings expected{"OK=", "LOOKUP=", "SERVICE="};
        expected.insert(expected.end(), row.state.begin(), row.state.end());
        // ONLINE= with ID=1 comes between the state and the groups in every poll, including the
        // poll before any lookup.
        expected.insert(expected.end(), {"ONLINE=", "ID=1"});
        expected.insert(expected.end(), row.groups.begin(), row.groups.end());
        EXPECT_EQ(paramTexts(ask("server", "STATUS", {{"LOOKUP", ""}, {"SERVICE", ""}})), expected);
    }
}

// The first PLAY gets its own refusal because nothing is selected. The mode query after it gets
// the simulated Playout failure.
TEST_F(SimZoneTest, RefusalsAndFaults) {
    FaultPlan faults;
    faults.add({RequestKind::Playout, FaultAction::Error, 1, 1});
    serve(faults);
    EXPECT_EQ(ask("P1", "PLAY", {}).params.at(0).tag, "ERROR");  // nothing selected
    EXPECT_EQ(ask("P1", "STATUS", {{"MODE", ""}}).params.at(1).value, "05 Simulated failure");  // the fault
    // Selecting track 4 with nothing selected gives a warning, not an error, with NUM and TOTAL
    // both 0.
    const Strings out = paramTexts(ask("P1", "SELECT", {{"TRACK", ""}, {"NUM", "4"}}));
    EXPECT_EQ(out, (Strings{"WARNING=", "MESSAGE=01 No such track", "NUM=0", "TOTAL=0"}));
    EXPECT_EQ(
        paramTexts(ask("server", "SEARCH", {{"COMMIT", ""}, {"TAG", "9"}, {"SPLIST", ""}, {"NAME", "x"}})),
        (Strings{"ERROR=", "MESSAGE=02 No such tag"}));
    EXPECT_EQ(paramTexts(ask("server", "LOOKUP", {{"MEDIA", ""}, {"ID", std::to_string(album_.id)}})),
              (Strings{"ERROR=", "MESSAGE=04 Not online"}));
}

}  // namespace
