// Opening and closing a server connection over and over while replies are still arriving: run under
// ThreadSanitizer, no race; under LeakSanitizer, no leak; and no thread is left behind.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ConnectionFixture.h"
#include "ExceptionCode.h"
#include "connection/CGatewayConnection.h"
#include "connection/CGatewayConnectionException.h"

namespace {

// The threads of this process now.
int ThreadCount() {
    int n = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(tasks)) n += e->d_name[0] != '.';
        ::closedir(tasks);
    }
    return n;
}

// The thread count once it has come down to want, or after a second. A joined thread can still be
// listed for a moment while the kernel finishes its exit; a thread left running stays listed.
int SettledThreadCount(int want) {
    int n = ThreadCount();
    for (int i = 0; i < 100 && n > want; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        n = ThreadCount();
    }
    return n;
}

using CGatewayConnectionConcurrency = ConnectionTest;

TEST_F(CGatewayConnectionConcurrency, ConnectAndDisconnectWhileRepliesArrive) {
    // Every configuration read and power poll answered a little late.
    Serve(Library(), Faults({{orvosim::RequestKind::ConfigRead, orvosim::FaultAction::Late, 0, 0, 0, 15},
                             {orvosim::RequestKind::PowerPoll, orvosim::FaultAction::Late, 0, 0, 0, 15}}));
    const int threads = ThreadCount();
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        // Every third round waits long enough; the others give up while the reply is on its way and
        // close the connection under it.
        CLKSettings::Get().requestWaitMs = round % 3 == 0 ? 5000 : round % 3 * 5;
        connection_.Connect(Host(), 6789, round % 2 == 0);
        if (round % 3 == 0) connection_.SetStandby(false);  // as the engines do, before initialising
        int code =
            CodeOf<CGatewayConnectionException>([&] { connection_.Initialise(true, true, true, true); });
        if (round % 3 == 0) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(connection_.GetSerialNumber(), "SIM00000001");
        }
        if (round % 4 == 1) {  // reconnect without closing; refused at once to a server lost on it
            const bool lost = connection_.IsLost();
            EXPECT_EQ(CodeOf<CGatewayConnectionException>(
                          [&] { connection_.ConnectAs("Again", Host(), 6789, false); }),
                      lost ? 1 : 0);
        }
        connection_.Disconnect();
        if (connection_.IsLost()) Renew();  // a wait timed out: the next round's is a fresh one
        EXPECT_EQ(SettledThreadCount(threads), threads);
    }
}

}  // namespace
