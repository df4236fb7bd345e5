/*
 * Drives CGatewayConnection against a simulated server that the ConnectionTest fixture starts with
 * Serve from a library description and a plan of faults. It checks the requests sent, the values
 * read and the exceptions thrown. A test connects, then Initialise reads the server's identity and
 * version, and SetStandby polls and sets its power mode. Failures are compared by code (1 connect,
 * 2 transfer connect, 3 initialise, 4 standby, 6 version) and by full text. A server that timed
 * out is marked lost for good, while a user's abort only marks it abandoned.
 */
#include "connection/CGatewayConnection.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "ConnectionFixture.h"
#include "ExceptionCode.h"
#include "PlayerSession.h"
#include "connection/CGatewayConnectionException.h"
#include "media/CAlbum.h"
#include "messages/CPellaxException.h"

namespace {

using orvosim::FaultAction;
using orvosim::FaultPlan;
using orvosim::RequestKind;
using Clock = std::chrono::steady_clock;

// The text of a power poll request; Count finds how many of these the simulator received.
const char* const kPoll = "STATUS POWER= MODE=";

// The code of what f threw (0: nothing), its text in *text.
template <typename F>
int Code(F f, std::string* text = nullptr) {
    return CodeOf<CGatewayConnectionException>(f, text);
}

// Prefixes of the outer text; the inner exception's text follows after the CR LF and tab.
const std::string kInitFailed = "Gateway Error: Failed to initialize connection.\r\n\t";
const std::string kStandbyFailed = "Gateway Error: Failed to set standby mode on server.\r\n\t";

TEST(CGatewayConnectionVersion, ParsesEveryFormTheServersSend) {
    struct Row {
        const char* text;
        std::uint32_t version;
    };
    for (const Row& row :
         {Row{"1.2.4-37/abc", 0x01020425}, Row{"1.2.4.0", 0x01020400}, Row{"1.2.4.9", 0x01020400},
          Row{"2.0", 0x02000000}, Row{"1.2-7", 0x01020007}, Row{"no digits", 0}, Row{"1.2.4-300", 0x0102052C},
          Row{"3.2.1-17", 0x03020111}, Row{" 4 . 1", 0x04010000}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CGatewayConnection::ParseVersion(row.text), row.version);
    }
}

using CGatewayConnectionTest = ConnectionTest;

TEST_F(CGatewayConnectionTest, ConnectsAndInitialisesA0104Server) {
    orvosim::SimLibrary lib = Library();
    lib.serialNumber = "SN-0104";
    lib.softwareVersion = "3.2.1-17/build";
    Serve(lib);
    // Passing true here also opens the transfer connection, which the browser below reports as
    // connected.
    connection_.Connect(Host(), 6789, true);
    connection_.Initialise(true, true, true, true);
    EXPECT_EQ(connection_.GetVersion(), 0x03020111u);
    EXPECT_EQ(connection_.GetSerialNumber(), "SN-0104");
    EXPECT_EQ(connection_.GetDriveCount(), 1);
    // Initialise sends these five requests in this order, reading the software version before the
    // serial number.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"WHO DESTINATION=", "STATUS DRIVES=", "VERSION SUPPORT=",
                                                    "CONFIG READ=Information ITEM=OrvoSoftwareVersion",
                                                    "CONFIG READ=Information ITEM=SerialNumber"}));
    CBrowser& browser = connection_.GetBrowser();
    EXPECT_NE(browser.GetBrowseGateway(), nullptr);
    EXPECT_NE(browser.GetTransferConnection(), nullptr);
    // The browser holds the same packed version: 3.2.1-17 becomes 0x03020111, the build 17 being
    // 0x11.
    EXPECT_EQ(browser.GetServerVersion(), 0x03020111u);
    EXPECT_TRUE(browser.GetTransferConnection()->Session().isConnected());

    connection_.Disconnect();
    EXPECT_EQ(browser.GetBrowseGateway(), nullptr);  // nothing points into the deleted gateway
    EXPECT_FALSE(browser.GetTransferConnection());
    connection_.Disconnect();  // harmless to repeat
}

TEST_F(CGatewayConnectionTest, TransferConnectionOpensAndClosesOnItsOwn) {
    Serve();
    // Connecting with false leaves the transfer session closed until ConnectTransfer opens it.
    // CloseTransfer returns 0 on success, and the session can be opened again.
    connection_.Connect(Host(), 6789, false);
    connection_.Initialise(false, false, true, true);
    orvo::PlayerSession& session = connection_.GetBrowser().GetTransferConnection()->Session();
    EXPECT_FALSE(session.isConnected());
    for (int round = 0; round < 2; ++round) {  // as the engines do around each piece of work
        connection_.ConnectTransfer();
        EXPECT_TRUE(session.isConnected());
        EXPECT_EQ(connection_.CloseTransfer(), 0);
        EXPECT_FALSE(session.isConnected());
    }
}

TEST_F(CGatewayConnectionTest, ChecksTheServersVersion) {
    struct Row {
        const char* name;
        const char* version;
        bool getInfo;
        const char* refused;  // the server's version in the text; null when it passes
    };
    for (const Row& row : {Row{"the required build", "1.2.4-0", true, nullptr},
                           Row{"older", orvosim::kOldSoftwareVersion, true, "1.2.3.99"},
                           Row{"not read", "3.2.1-17", false, "0.0.0.0"}}) {
        SCOPED_TRACE(row.name);
        orvosim::SimLibrary lib = Library();
        lib.softwareVersion = row.version;
        Serve(lib);
        connection_.Connect(Host(), 6789, false);
        std::string text;
        EXPECT_EQ(Code([&] { connection_.Initialise(false, false, true, row.getInfo); }, &text),
                  row.refused ? 6 : 0);
        if (row.refused) {
            EXPECT_EQ(text,
                      "Gateway Error: Cannot use this server because the version is not supported. Server "
                      "version is " +
                          std::string(row.refused) + ". Require version 1.2.4.0 or above.");
        }
        connection_.Disconnect();
        // The simulator is stopped at the end of each row so that the next row's Serve starts a
        // fresh one.
        sim_->stop();
    }
}

TEST_F(CGatewayConnectionTest, ReachesThePowerModeAskedFor) {
    struct Row {
        const char* name;
        int standbyPolls;  // -1: running
        bool standby;
        int polls, sets;
        bool slept;
    };
    // Each row gives the polls answered in standby (-1: none), the mode asked for, the expected
    // poll and mode-setting counts, and whether the 1500 ms wake pause ran. Waking takes five
    // polls, one RUN set and the pause; going into standby takes two polls and one set.
    for (const Row& row : {Row{"running, left alone", -1, false, 1, 0, false},
                           Row{"woken after three polls", 3, false, 5, 1, true},
                           Row{"put into standby", -1, true, 2, 1, false}}) {
        SCOPED_TRACE(row.name);
        CLKSettings::Get().wakeSleepMs = 1500;
        Serve(Library(), Faults({}, row.standbyPolls));
        connection_.Connect(Host(), 6789, false);
        Clock::time_point start = Clock::now();
        connection_.SetStandby(row.standby);
        bool slept = Clock::now() - start >= std::chrono::milliseconds(1500);
        EXPECT_EQ(slept, row.slept);
        EXPECT_EQ(Count(kPoll), row.polls);
        EXPECT_EQ(Count(std::string("SYSTEM POWER= MODE=") + (row.standby ? "STANDBY" : "RUN")), row.sets);
        connection_.Disconnect();
        sim_->stop();
    }
}

TEST_F(CGatewayConnectionTest, AServerThatNeverWakesTimesOutNamingTheRequestWait) {
    // SetStandby gives up once the 1000 ms standby limit has passed, but its text names the 3000
    // ms request wait, in whole seconds.
    CLKSettings::Get().standbyLimitMs = 1000;
    CLKSettings::Get().requestWaitMs = 3000;
    Serve(Library(), Faults({}, 1000000));
    connection_.Connect(Host(), 6789, false);
    std::string text;
    EXPECT_EQ(Code([&] { connection_.SetStandby(false); }, &text), 4);
    EXPECT_EQ(text, kStandbyFailed + "Gateway Error: The command request timed out after 3 seconds.");
    EXPECT_GT(Count(kPoll), 2);
    EXPECT_EQ(CLKSettings().requestWaitMs, 20000u);  // by default the text names 20 seconds
}

// The standby loop ends soon after the user's abort, as the user's abort: while the server stays
// in standby, and in the pause after it woke.
TEST_F(CGatewayConnectionTest, TheUsersAbortEndsTheStandbyWait) {
    struct Row {
        const char* name;
        int standbyPolls;
    };
    for (const Row& row : {Row{"never wakes", 1000000}, Row{"the pause after waking", 1}}) {
        SCOPED_TRACE(row.name);
        CLKSettings::Get().standbyLimitMs = 20000;
        // Both limits are 20 s, so only the abort, which turns true after 300 ms, can end the call
        // well within 10 s.
        CLKSettings::Get().wakeSleepMs = 20000;
        Serve(Library(), Faults({}, row.standbyPolls));
        Renew();
        connection_.Connect(Host(), 6789, false);
        const Clock::time_point start = Clock::now();
        const LentAbort lent(connection_,
                             [&] { return Clock::now() - start >= std::chrono::milliseconds(300); });
        bool abort = false;
        try {
            connection_.SetStandby(false);
        } catch (const CGatewayConnectionException& e) {
            // IsUserAbort tells the user's abort apart from a timeout or a server failure, which
            // would also throw here.
            abort = e.IsUserAbort();
        }
        EXPECT_TRUE(abort);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));  // not the 20 s wait's end
        connection_.Disconnect();
        sim_->stop();
    }
}

TEST_F(CGatewayConnectionTest, StandbyPollsPauseBetweenPolls) {
    CLKSettings::Get().standbyLimitMs = 500;
    CLKSettings::Get().standbyPollPauseMs = 100;
    Serve(Library(), Faults({}, 1000000));  // never wakes
    connection_.Connect(Host(), 6789, false);
    EXPECT_EQ(Code([&] { connection_.SetStandby(false); }), 4);
    EXPECT_GE(Count(kPoll), 3);
    // With a 100 ms pause within a 500 ms limit, at most 2 + 5 + 1 = 8 polls fit.
    EXPECT_LE(Count(kPoll), 2 + 500 / 100 + 1);  // without a pause: hundreds
}

TEST_F(CGatewayConnectionTest, AReplyCutShortIsNoPartOfTheNextConnectionsFirstReply) {
    CLKSettings::Get().requestWaitMs = 1000;
    // The first ConfigRead reply is cut short and the stream is lost, so the second connection
    // must start reading at its own first reply.
    Serve(Library(), Faults({{RequestKind::ConfigRead, FaultAction::Cut, 0, 1, 12}}));
    connection_.Connect(Host(), 6789, false);
    std::string text;
    EXPECT_EQ(Code([&] { connection_.Initialise(false, false, false, true); }, &text), 3);
    EXPECT_EQ(text,
              kInitFailed +
                  "The transaction failed with the following error : The connection to the server was lost.");
    connection_.Connect(Host(), 6789, false);  // the same socket object, a new stream
    // Success here shows that no leftover bytes of the cut reply were read as part of the new one.
    EXPECT_EQ(Code([&] { connection_.Initialise(false, false, false, true); }, &text), 0) << text;
    EXPECT_EQ(connection_.GetSerialNumber(), "SIM00000001");
}

TEST_F(CGatewayConnectionTest, InitialiseReportsEachFaultByItsText) {
    struct Row {
        const char* name;
        RequestKind kind;
        FaultAction action;
        const char* inner;
    };
    // 1000 ms is reported as 1 second. A malformed reply is not taken as an answer, so that row
    // fails by timing out, like a missing reply.
    const char* timedOut = "Transaction Error: The transaction timed out after 1 seconds.";
    for (const Row& row :
         {Row{"no reply", RequestKind::Who, FaultAction::NoReply, timedOut},
          Row{"error acknowledgement", RequestKind::ConfigRead, FaultAction::Error,
              "The transaction failed with the following error : <ERROR> 5 05 Simulated failure."},
          Row{"malformed reply", RequestKind::ConfigRead, FaultAction::Malformed, timedOut},
          Row{"connection dropped", RequestKind::Version, FaultAction::Drop,
              "The transaction failed with the following error : The connection to the server was lost."}}) {
        SCOPED_TRACE(row.name);
        CLKSettings::Get().requestWaitMs = 1000;
        Serve(Library(), Faults({{row.kind, row.action, 0, 0}}));
        Renew();  // the server of a row before, lost, is not this one
        connection_.Connect(Host(), 6789, false);
        std::string text;
        // Each fault, whichever request it hits, ends Initialise with code 3 and leaves the
        // version at 0.
        EXPECT_EQ(Code([&] { connection_.Initialise(false, true, true, true); }, &text), 3);
        EXPECT_EQ(text, kInitFailed + row.inner);
        EXPECT_EQ(connection_.GetVersion(), 0u);
        Clock::time_point start = Clock::now();
        connection_.Disconnect();  // also after the server went: the reader is not stuck
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
        sim_->stop();
    }
}

TEST_F(CGatewayConnectionTest, LateReplyDoesNotAnswerTheNextRequest) {
    // The first power poll's wait ends at the user's abort, and its answer (RUN) comes after that;
    // the second is never answered. On a new connection the second poll has the same command id as
    // the first.
    for (bool reconnect : {false, true}) {
        SCOPED_TRACE(reconnect ? "after a reconnect" : "on the same connection");
        // 300 ms appears as 0 seconds in the texts below, the seconds being whole.
        CLKSettings::Get().requestWaitMs = 300;
        Serve(Library(), Faults({{RequestKind::PowerPoll, FaultAction::Late, 0, 1, 0, 200},
                                 {RequestKind::PowerPoll, FaultAction::NoReply, 1, 0}}));
        Renew();
        connection_.Connect(Host(), 6789, false);
        bool aborted = true;
        // Because aborted starts true, the first poll's wait ends at once. The abort does not make
        // the server lost: the second poll is still sent, as a Count of 2 shows.
        const LentAbort lent(connection_, [&] { return aborted; });
        std::string text;
        EXPECT_EQ(Code([&] { connection_.SetStandby(false); }, &text), 4);
        EXPECT_EQ(text, kStandbyFailed + "Transaction Error: The transaction has been aborted.");
        aborted = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the late RUN has come by now
        if (reconnect) connection_.Connect(Host(), 6789, false);
        EXPECT_EQ(Code([&] { connection_.SetStandby(false); }, &text), 4);
        EXPECT_EQ(text, kStandbyFailed + "Transaction Error: The transaction timed out after 0 seconds.");
        EXPECT_EQ(Count(kPoll), 2);
        connection_.Disconnect();
        sim_->stop();
    }
}

// A server that did not answer in time is lost for good: every later request fails at once, and
// the connection is not opened to it again.
TEST_F(CGatewayConnectionTest, AServerThatTimedOutIsNotAskedAgain) {
    CLKSettings::Get().requestWaitMs = 300;
    Serve(Library(), Faults({{RequestKind::PowerPoll, FaultAction::NoReply, 0, 1}}));
    connection_.Connect(Host(), 6789, false);
    std::string text;
    EXPECT_EQ(Code([&] { connection_.SetStandby(false); }, &text), 4);
    EXPECT_EQ(text, kStandbyFailed + "Transaction Error: The transaction timed out after 0 seconds.");
    EXPECT_TRUE(connection_.IsLost());
    CLKSettings::Get().requestWaitMs = 60000;  // a request still sent would wait this long
    const std::string lost =
        "The transaction failed with the following error : The connection to the server was lost.";
    const Clock::time_point start = Clock::now();
    // Initialise now fails with code 3 and the lost text without waiting, well inside the 30 s
    // bound below rather than after 60 s.
    EXPECT_EQ(Code([&] { connection_.Initialise(false, false, false, true); }, &text), 3);
    EXPECT_EQ(text, kInitFailed + lost);
    auto connects = [&] {
        int n = 0;
        for (const orvosim::TranscriptEntry& e : sim_->transcript()) n += e.word == "<connect>";
        return n;
    };
    const int seen = connects();
    // Connect is refused with code 1 and ConnectTransfer with code 2, both carrying the lost
    // reason.
    EXPECT_EQ(Code([&] { connection_.Connect(Host(), 6789, false); }, &text), 1);
    EXPECT_EQ(text, "Gateway Error: Failed to connect to server.\r\n\t" + lost);
    EXPECT_EQ(Code([&] { connection_.ConnectTransfer(); }, &text), 2);
    EXPECT_EQ(
        text,
        "Gateway Error: Failed to connect to transfer connection.\r\n\tThe connection to the server was "
        "lost.");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));   // at once, not at a wait's end
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a connect would be seen by now
    EXPECT_EQ(connects(), seen);                                 // neither port was connected to again
    EXPECT_TRUE(connection_.IsLost());
}

// A wait that the user's abort ends marks the server abandoned (a clean-up asks it nothing more),
// not lost: it did not fail to answer in time; on the remote-control connection and on the
// transfer connection alike.
TEST_F(CGatewayConnectionTest, AWaitTheUsersAbortEndsAbandonsTheServer) {
    const struct {
        const char* name;
        FaultPlan faults;
        bool playerMessage;  // the wait is a player message's, else a request's
    } rows[] = {
        {"a request", Faults({{RequestKind::PowerPoll, FaultAction::NoReply}}), false},
        {"a player message", Faults({{RequestKind::CheckCddb, FaultAction::Hang}}), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Serve(Library(), row.faults);
        Renew();
        connection_.Connect(Host(), 6789, true);
        connection_.Initialise(true, true, true, true);
        EXPECT_FALSE(connection_.IsAbandoned());
        const Clock::time_point start = Clock::now();
        const LentAbort lent(connection_,
                             [&] { return Clock::now() - start > std::chrono::milliseconds(100); });
        bool aborted = false;
        try {
            if (row.playerMessage) {
                CAlbum album;
                album.SetTitle("Album");
                album.SetCDDBID("cd01");
                connection_.GetBrowser().CreateAlbum(album);
            } else {
                connection_.SetStandby(false);
            }
        } catch (const CPellaxException& e) {
            aborted = e.IsUserAbort();
        }
        EXPECT_TRUE(aborted);
        // Abandoned and lost are separate flags, and the abort sets only the first.
        EXPECT_TRUE(connection_.IsAbandoned());
        EXPECT_FALSE(connection_.IsLost());
        connection_.Disconnect();
        sim_->stop();
    }
}

TEST_F(CGatewayConnectionTest, ReconnectStartsAfresh) {
    Serve();
    connection_.Connect(Host(), 6789, false);
    connection_.Initialise(false, false, false, true);
    ASSERT_NE(connection_.GetVersion(), 0u);
    // ConnectAs clears the version and serial number read before, so both must be read again.
    connection_.ConnectAs("Second", Host(), 6789, false);
    EXPECT_EQ(connection_.GetVersion(), 0u);
    EXPECT_EQ(connection_.GetSerialNumber(), "");
    connection_.Initialise(false, false, false, true);
    EXPECT_EQ(connection_.GetSerialNumber(), "SIM00000001");
}

TEST_F(CGatewayConnectionTest, ConnectFailuresCarryTheInnerText) {
    orvosim::SimOptions noRc, noPm;
    noRc.listenRc = false;
    noPm.listenPm = false;
    // With listenRc off the first connect is refused; further down, with listenPm off, only the
    // transfer connect is.
    Serve(Library(), FaultPlan(), noRc);
    std::string text;
    EXPECT_EQ(Code([&] { connection_.Connect(Host(), 6789, false); }, &text), 1);
    // The inner text names the host and port and ends with the system's reason.
    EXPECT_EQ(text,
              "Gateway Error: Failed to connect to server.\r\n\tConnection Error: Failed to connect to " +
                  Host() + ":6789 due to WSA Error.\r\n\tConnection refused.");
    sim_->stop();

    Serve(Library(), FaultPlan(), noPm);
    orvo::PlayerSession probe;  // what the session says about the refused port
    orvo::ServerInfo server;
    server.address = ntohl(inet_addr(Host().c_str()));
    ASSERT_NE(probe.connect(server), 0);
    // The session reports its failure as three lines separated by CR LF.
    ASSERT_EQ(probe.lastError(), "Error:\r\nconnect\r\nConnection refused");
    EXPECT_EQ(Code([&] { connection_.Connect(Host(), 6789, true); }, &text), 1);
    // The library's three lines become one line of the reason.
    EXPECT_EQ(text,
              "Gateway Error: Failed to connect to server.\r\n\tGateway Error: Failed to connect to transfer "
              "connection.\r\n\tconnect: Connection refused.");
    std::string noGateway;
    // The failed Connect leaves everything closed, so Initialise fails with code 3 and no inner
    // text.
    EXPECT_EQ(Code([&] { connection_.Initialise(true, true, true, true); }, &noGateway), 3);  // all closed
    EXPECT_EQ(noGateway, "Gateway Error: Failed to initialize connection.");
}

TEST_F(CGatewayConnectionTest, ClosedConnectionRefusesWork) {
    // Disconnect on a connection never opened does not throw.
    connection_.Disconnect();  // never connected
    std::string text;
    // Without a connection, SetStandby gives code 4 with no inner reason, and CloseTransfer still
    // returns 0.
    EXPECT_EQ(Code([&] { connection_.SetStandby(false); }, &text), 4);
    EXPECT_EQ(text, "Gateway Error: Failed to set standby mode on server.");
    EXPECT_EQ(connection_.CloseTransfer(), 0);
}

}  // namespace
