// Search counts, commits, the commit chain of explicit ids, the paged search list and match-play,
// over the in-memory transport.
#include <gtest/gtest.h>

#include <memory>

#include "BrowseGateway.h"
#include "BrowseMatchPlay.h"
#include "BrowsePLTracks.h"
#include "CmdGateway.h"
#include "CommandProbe.h"
#include "RcCmd_SEARCH_COMMIT.h"
#include "RcCmd_SEARCH_COMMIT_ID.h"
#include "RcCmd_SEARCH_COUNT.h"
#include "RcCmd_SEARCH_LIST.h"
#include "SearchCountCB.h"
#include "SearchList.h"
#include "SearchListCB.h"
#include "ZoneFixture.h"

namespace {

// Counts SEARCH_COUNT acknowledgements, showing the listener is called only for replies the
// command accepts.
struct CountProbe : SearchCountCB {
    int calls = 0;
    void ack_SEARCH_COUNT(RcCmd_SEARCH_COUNT*, GWCmdResult&) override { ++calls; }
};

TEST(SearchCommands, CountAndCommitRequestsAndReplies) {
    CountProbe listener;
    // The expected texts show how arguments map to the request: an empty source or tag 0 sends no
    // TRACKDB or TAG, empty LIKE or MATCHING texts are left out, and the three flags become
    // <CASE>, <RECYCLE> and <SAVE> in that order.
    RcCmd_SEARCH_COUNT trackdb(&listener, "TRACKDB", 0, "ARTIST", "Abba", "", false, false, true, nullptr);
    EXPECT_EQ(request(trackdb), "SEARCH server <COUNT><TRACKDB><CAT>ARTIST<LIKE>Abba<SAVE>");
    RcCmd_SEARCH_COUNT tagged(&listener, "", 5, "GENRE", "", "Pop", true, true, false, nullptr);
    EXPECT_EQ(request(tagged), "SEARCH server <COUNT><TAG>5<CAT>GENRE<MATCHING>Pop<CASE><RECYCLE>");
    // The unknown X parameter is passed over and TAG is still read after it, giving count 12 and
    // tag 3.
    EXPECT_TRUE(acknowledge(trackdb, "OK", {{"COUNT", "12"}, {"X", "1"}, {"TAG", "3"}}));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(trackdb.count(), 12u);
    EXPECT_EQ(trackdb.tag(), 3);
    EXPECT_FALSE(acknowledge(tagged, "OK", {{"TAG", "3"}, {"COUNT", "12"}}));  // COUNT must lead
    // The refused reply leaves the listener count unchanged.
    EXPECT_EQ(listener.calls, 1);

    RcCmd_SEARCH_COMMIT commit(3, "Mix", nullptr);
    EXPECT_EQ(request(commit), "SEARCH server <COMMIT><TAG>3<SPLIST><NAME>Mix<DELETE><REPLACE>");
    Probe<RcCmd_SEARCH_COMMIT> probe;
    commit.setCallback(probe.callback());
    // With two ID parameters the first, 83886082, becomes the playlist id and the later 9 is not
    // used.
    EXPECT_TRUE(acknowledge(commit, "OK", {{"COMMIT", ""}, {"ID", "83886082"}, {"ID", "9"}}));
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(commit.playlistId(), 83886082u);
}

// The playlist the commit chain reports to.
class FakePlaylist : public BrowsePLTracks {
  public:
    // Records the single completion of a commit chain: how many times it came, with which result,
    // under which command id and for which playlist id.
    explicit FakePlaylist(Gateway* gw) : BrowsePLTracks(std::string(), gw, false) {}
    void ack_SEARCH_COMMIT_ID(RcCmd_SEARCH_COMMIT_ID* cmd, GWCmdResult r) override {
        ++calls;
        result = r;
        cmdId = cmd->id();
        playlistId = cmd->playlistId();
    }
    int calls = 0;
    int cmdId = -1;
    uint32_t playlistId = 0;
    GWCmdResult result;
};

class CommitTest : public ZoneFixture {
  public:
    void SetUp() override {
        start();
        playlist_ = new FakePlaylist(gw_.get());
        // The extra reference keeps the playlist alive while commands release theirs; TearDown's
        // Release gives it back, so a count of 1 afterwards means every command let go.
        playlist_->refct += 1;  // the test's own reference
    }
    void TearDown() override { playlist_->Release(); }
    // Ids count up from 0x01000000, so ids(3) yields 16777216, 16777217 and 16777218; weak_ only
    // observes the vector, letting a test see when the command has freed it.
    RcCmd_SEARCH_COMMIT_ID::Ids ids(size_t n) {
        auto v = std::make_shared<std::vector<uint32_t>>();
        for (size_t i = 0; i < n; ++i) v->push_back(static_cast<uint32_t>(0x01000000 + i));
        weak_ = v;
        return v;
    }
    // Sends cmd as the playlist list would, under a new command id.
    int send(RcCmd_SEARCH_COMMIT_ID* cmd) {
        // A fresh id from the CmdGateway lets the test compare it with the id reported at
        // completion.
        const int id = gw_->getCmdGateway()->nextCmdId();
        cmd->setId(id);
        gw_->getCmdGateway()->SendPkt(cmd);
        return id;
    }
    int idsIn(const Packet& p) {
        int n = 0;
        // Parameters are numbered from 1 through NumParams inclusive; each ID tag adds one through
        // the bool.
        for (int i = 1; i <= p.NumParams(); ++i) n += p.GetParamTag(i) == "ID";
        return n;
    }

    FakePlaylist* playlist_ = nullptr;
    std::weak_ptr<const std::vector<uint32_t>> weak_;
};

TEST_F(CommitTest, NinetyFiveIdsGoInThreeRequestsUnderOneId) {
    // The 95 ids go as chunks of 40, 40 and 15. Only the first carries NAME and REPLACE; each
    // later chunk names the playlist from the previous answer, so chunk 1 sends
    // <PLAYLIST>83886081, and the last answer, 83886083, is what the playlist receives.
    const int id = send(new RcCmd_SEARCH_COMMIT_ID(gw_.get(), playlist_, "Mix", ids(95), true, playlist_));
    for (int chunk = 0; chunk < 3; ++chunk) {
        SCOPED_TRACE(chunk);
        ASSERT_EQ(transport_.numSent(), static_cast<size_t>(chunk + 1));
        std::unique_ptr<Packet> req = transport_.lastSent();
        EXPECT_EQ(idsIn(*req), chunk < 2 ? 40 : 15);
        const std::string text = describe(*req);
        EXPECT_EQ(text.find("<REPLACE>") != std::string::npos, chunk == 0);
        EXPECT_EQ(text.find("<NAME>Mix") != std::string::npos, chunk == 0);
        if (chunk > 0) {
            EXPECT_NE(text.find("<PLAYLIST>" + std::to_string(83886080 + chunk)), std::string::npos);
        }
        // The playlist hears nothing until the last chunk is answered.
        EXPECT_EQ(playlist_->calls, 0);
        answerLast({{"PLAYLIST", std::to_string(83886081 + chunk)}, {"NAME", "Mix"}});
    }
    EXPECT_EQ(playlist_->calls, 1);
    EXPECT_EQ(playlist_->cmdId, id);
    EXPECT_EQ(playlist_->playlistId, 83886083u);
    EXPECT_TRUE(weak_.expired());  // the ids went with the last request
    EXPECT_EQ(playlist_->refct, 1);
}

TEST_F(CommitTest, OneRequestForFortyIdsAndForNone) {
    // An existing playlist id with exactly 40 ids fits one request, so one answer completes the
    // chain.
    send(new RcCmd_SEARCH_COMMIT_ID(gw_.get(), playlist_, 83886082u, ids(40), 0, true, playlist_));
    EXPECT_EQ(idsIn(*transport_.lastSent()), 40);
    EXPECT_NE(lastSentText(transport_).find("<PLAYLIST>83886082<REPLACE>"), std::string::npos);
    answerLast({{"PLAYLIST", "83886082"}});
    EXPECT_EQ(playlist_->calls, 1);
    EXPECT_EQ(transport_.numSent(), 1u);

    LogCapture log;
    // With no ids the request is the bare <COMMIT> and the log shows firstitem 0 of size 0; the
    // answer still completes the chain.
    send(new RcCmd_SEARCH_COMMIT_ID(gw_.get(), playlist_, ids(0), playlist_));
    EXPECT_EQ(lastSentText(transport_), "SEARCH server <COMMIT>");
    EXPECT_TRUE(log.contains("RcCmd_SEARCH_COMMIT_ID::fillpkt_ firstitem 0 items_->size() 0"));
    answerLast({{"PLAYLIST", "83886090"}});
    EXPECT_EQ(playlist_->calls, 2);
    EXPECT_EQ(playlist_->playlistId, 83886090u);
}

TEST_F(CommitTest, TheIdsAreFreedWhenTheChainFailsOrIsDropped) {
    // 50 ids make a 40-id chunk and a 10-id chunk; the first is answered and the second fails.
    send(new RcCmd_SEARCH_COMMIT_ID(gw_.get(), playlist_, "Mix", ids(50), true, playlist_));
    answerLast({{"PLAYLIST", "83886081"}});
    failLast("ERROR", "03 playlist full");
    EXPECT_EQ(playlist_->calls, 1);
    EXPECT_EQ(playlist_->result.code, GWCmdResult::ERROR);
    EXPECT_TRUE(weak_.expired());
    EXPECT_EQ(transport_.numSent(), 2u);  // the chain stopped at the failed chunk

    send(new RcCmd_SEARCH_COMMIT_ID(gw_.get(), playlist_, "Mix", ids(50), true, playlist_));
    answerLast({{"NAME", "no PLAYLIST first"}});  // unreadable: no completion, the command goes
    EXPECT_TRUE(weak_.expired());
    send(new RcCmd_SEARCH_COMMIT_ID(gw_.get(), playlist_, "Mix", ids(50), true, playlist_));
    // Dropping all pending handlers discards the unanswered command, which must still free its ids
    // and report nothing.
    gw_->getCmdGateway()->clear_ackhandlers();
    EXPECT_TRUE(weak_.expired());
    EXPECT_EQ(playlist_->calls, 1);
    EXPECT_EQ(playlist_->refct, 1);  // every command's reference on the playlist is gone too
}

// Rows and the end of a SearchList.
struct ListProbe : SearchListCB {
    // Counts list ends and keeps every row delivered.
    void listDone(SearchList*) override { ++done; }
    void listRow(const std::vector<std::string>& row) override { rows.push_back(row); }
    int done = 0;
    std::vector<std::vector<std::string>> rows;
};

class SearchListTest : public ZoneFixture {
  public:
    void SetUp() override {
        start();
        // Two columns, ARTIST and NAME, so each row has two values; setTag(5) is what lets
        // requests be sent and replies with tag 5 be accepted.
        list_ = new SearchList(gw_.get(), &probe_, {"ARTIST", "NAME"}, true, false, nullptr);
        list_->refct += 1;
        list_->setTag(5);
    }
    void TearDown() override { list_->Release(); }
    // The last request's FROM and FOR.
    std::string range() {
        std::unique_ptr<Packet> p = transport_.lastSent();
        const int n = p->NumParams();
        // FROM and FOR are the request's last two parameters.
        return p->GetParamValue(n - 1) + "+" + p->GetParamValue(n);
    }
    // A page of rows from..from+n-1.
    std::vector<TestParam> page(int from, int n, bool eof) {
        // Row i arrives as AT i followed by one HAS per column, "a<i>" and "t<i>", so the probe's
        // row i is {a<i>, t<i>}.
        std::vector<TestParam> p{
            {"LIST", ""}, {"TAG", "5"}, {"FROM", std::to_string(from)}, {"FOR", std::to_string(n)}};
        for (int i = from; i < from + n; ++i) {
            p.push_back({"AT", std::to_string(i)});
            p.push_back({"HAS", "a" + std::to_string(i)});
            p.push_back({"HAS", "t" + std::to_string(i)});
        }
        if (eof) p.push_back({"EOF", ""});
        return p;
    }

    ListProbe probe_;
    SearchList* list_ = nullptr;
};

TEST_F(SearchListTest, RequestEncodingAndRefusals) {
    // Rows 3 through 12 are asked as FROM 3 FOR 10, since 12 - 3 + 1 = 10.
    EXPECT_TRUE(list_->request(3, 12));
    EXPECT_EQ(lastSentText(transport_),
              "SEARCH server <LIST><TAG>5<CAT>ARTIST<CAT>NAME<UNIQUE><FROM>3<FOR>10");
    // An end below the start is refused and nothing is sent.
    EXPECT_FALSE(list_->request(5, 4));
    SearchList untagged(gw_.get(), &probe_, {"NAME"}, false, true, nullptr);
    // This list never got a tag, so its request is refused and the only packet sent is the first
    // one.
    EXPECT_FALSE(untagged.request(1, 10));
    EXPECT_EQ(transport_.numSent(), 1u);
}

TEST_F(SearchListTest, PagesEndOnEofAnEmptyPageOrTheLastRowWanted) {
    struct Row {
        const char* name;
        int to;
        std::vector<std::pair<int, bool>> pages;  // rows per page and EOF, answered in order
        std::vector<std::string> ranges;          // the requests' FROM+FOR
        size_t rows;
    } rows[] = {
        {"EOF", 100, {{4, false}, {3, true}}, {"1+100", "5+96"}, 7},
        {"empty page", 100, {{4, false}, {0, false}}, {"1+100", "5+96"}, 4},
        {"last row wanted", 6, {{4, false}, {2, false}}, {"1+6", "5+2"}, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The same list_ is reused for every row, so each new request must be accepted after the
        // previous list finished.
        probe_ = ListProbe();
        transport_.clearSent();
        ASSERT_TRUE(list_->request(1, row.to));
        int from = 1;
        for (size_t i = 0; i < row.pages.size(); ++i) {
            ASSERT_EQ(transport_.numSent(), i + 1);
            EXPECT_EQ(range(), row.ranges[i]);
            answerLast(page(from, row.pages[i].first, row.pages[i].second));
            from += row.pages[i].first;
        }
        EXPECT_EQ(transport_.numSent(), row.pages.size());
        EXPECT_EQ(probe_.done, 1);
        EXPECT_TRUE(list_->done());
        ASSERT_EQ(probe_.rows.size(), row.rows);
        // Rows are numbered from 1, so the last row of n is {a<n>, t<n>}.
        EXPECT_EQ(probe_.rows.back(),
                  (std::vector<std::string>{"a" + std::to_string(row.rows), "t" + std::to_string(row.rows)}));
    }
}

TEST_F(SearchListTest, RowsAreBuiltColumnByColumn) {
    list_->request(1, 2);
    LogCapture log;
    // The HAS before any AT is logged and dropped. Row 2's third HAS exceeds the two columns and
    // is dropped too. FROM and FOR after the rows do no harm, and EOF ends the list.
    answerLast({{"LIST", ""},
                {"TAG", "5"},
                {"HAS", "early"},
                {"AT", "1"},
                {"HAS", "a"},
                {"HAS", "b"},
                {"AT", "2"},
                {"HAS", "c"},
                {"HAS", "d"},
                {"HAS", "e"},
                {"FROM", "1"},
                {"FOR", "2"},
                {"EOF", ""}});
    EXPECT_EQ(probe_.rows, (std::vector<std::vector<std::string>>{{"a", "b"}, {"c", "d"}}));
    EXPECT_TRUE(log.contains(" ack SEARCH_LIST - too many columns !!"));
    EXPECT_TRUE(log.contains(" ack SEARCH_LIST - HAS before AT !!"));
    EXPECT_EQ(probe_.done, 1);
}

TEST_F(SearchListTest, OtherTagsAndFailuresReportNothing) {
    LogCapture log;
    list_->request(1, 10);
    // A reply for tag 6 while the list holds tag 5 is logged and yields no rows.
    answerLast({{"LIST", ""}, {"TAG", "6"}, {"AT", "1"}, {"HAS", "a"}, {"HAS", "b"}, {"EOF", ""}});
    EXPECT_TRUE(log.contains("SearchList::ack_SEARCH_LIST: bad tag"));
    list_->request(1, 10);
    answerLast({{"LIST", ""}, {"AT", "1"}});
    EXPECT_TRUE(log.contains("SEARCH LIST ack with no TAG !"));
    list_->request(1, 10);
    // A failure reaches the list's listener with neither rows nor an end; none of the three
    // requests stays registered.
    failLast("ERROR", "02 no such tag");
    EXPECT_TRUE(probe_.rows.empty());
    EXPECT_EQ(probe_.done, 0);
    EXPECT_EQ(gw_->getCmdGateway()->numRegistered(), 0);
}

class MatchPlayTest : public ZoneFixture {
  public:
    void SetUp() override { start(); }
};

TEST_F(MatchPlayTest, FromCountToPlay) {
    // The expected texts show the chain: a STOP for Z1 and a saved count, then a commit of the
    // count's tag into a temporary playlist, then a SELECT that plays the committed id.
    ASSERT_TRUE(gw_->getBrowseGateway()->matchPlay(zone(), "Abba", "ARTIST", true));
    EXPECT_EQ(sentFrom(0), (std::vector<std::string>{
                               "STOP Z1 ", "SEARCH server <COUNT><TRACKDB><CAT>ARTIST<LIKE>Abba<SAVE>"}));
    answerLast({{"COUNT", "3"}, {"TAG", "5"}});
    const std::string temp = std::string("\xFF\xFF\xFF\xFFTemp 1");
    EXPECT_EQ(lastSentText(transport_),
              "SEARCH server <COMMIT><TAG>5<SPLIST><NAME>" + temp + "<DELETE><REPLACE>");
    answerLast({{"ID", "83886082"}});
    EXPECT_EQ(lastSentText(transport_), "SELECT Z1 <ID>83886082<PLAY>");
    // Only the never-answered STOP and SELECT remain registered; the match-play chain holds no
    // handler once its commit was answered.
    EXPECT_EQ(gw_->getCmdGateway()->numRegistered(),
              2);  // STOP and SELECT, unanswered; the match-play is gone
}

TEST_F(MatchPlayTest, NothingToPlayOrAFailedStep) {
    struct Row {
        const char* name;
        std::vector<TestParam> count;  // empty: the count fails
        size_t sent;                   // requests in all
    } rows[] = {
        {"no tracks", {{"COUNT", "0"}, {"TAG", "5"}}, 2},  // still commits, plays nothing
        {"count fails", {}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row restarts the fixture with a fresh gateway and an empty sent list.
        start();
        ASSERT_TRUE(gw_->getBrowseGateway()->matchPlay(zone(), "Pop", "GENRE", false));
        if (row.count.empty()) {
            failLast("ERROR", "02 no such genre");
        } else {
            answerLast(row.count);
            answerLast({{"ID", "83886082"}});
        }
        EXPECT_EQ(transport_.numSent(), row.sent);
        EXPECT_EQ(gw_->getCmdGateway()->numRegistered(), 0);
    }
}

TEST_F(MatchPlayTest, ANullZoneIsRefused) {
    LogCapture log;
    // A null zone is refused before any packet is sent.
    EXPECT_FALSE(gw_->getBrowseGateway()->matchPlay(nullptr, "Abba", "ARTIST", true));
    EXPECT_EQ(transport_.numSent(), 0u);
    EXPECT_TRUE(log.contains("BrowseGateway::matchPlay - no zone, nothing sent"));
}

TEST(MatchPlayName, EmptyZoneIdGivesAnEmptySuffix) {
    PlayoutGateway blank(nullptr, "", 0);
    auto* mp = new BrowseMatchPlay(nullptr, &blank, "Abba", "ARTIST", "", nullptr);
    // The name is the four prefix bytes plus "Temp " with nothing after it: 4 + 5 = 9 bytes, given
    // as a length so the leading bytes are kept whole.
    EXPECT_EQ(mp->name(), std::string("\xFF\xFF\xFF\xFFTemp ", 9));
    delete mp;
}

}  // namespace
