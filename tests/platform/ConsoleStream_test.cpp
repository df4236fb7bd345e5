#include "ConsoleStream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

extern "C" void CountSignal(int) {}

// Text written while the reader keeps the pipe full and signals keep interrupting the blocked
// writes (the handler is installed without SA_RESTART, so a write fails with EINTR, or is cut
// short once part of a large block is in): every byte arrives, in order, and the stream stays good.
TEST(ConsoleStreamTest, InterruptedAndShortWritesLoseNothing) {
    struct sigaction action = {}, previous = {};
    action.sa_handler = CountSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR2, &action, &previous), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[1], F_SETPIPE_SZ, 4096);

    // Single lines (gathered in the stream's buffer) and blocks far larger than the pipe.
    std::string block;
    for (int i = 0; i < 2000; ++i) block += "block line " + std::to_string(i) + "\r\n";
    std::string expected;
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 500; ++j) expected += "line " + std::to_string(j) + "\r\n";
        expected += block;
    }
    std::atomic<bool> done{false};
    std::atomic<bool> started{false};
    bool good = false;
    pthread_t writerThread = 0;
    std::thread writer([&] {
        writerThread = pthread_self();
        started = true;
        platform::ConsoleStream out(fds[1]);
        for (int i = 0; i < 20; ++i) {
            for (int j = 0; j < 500; ++j) out << "line " << j << "\r\n" << std::flush;
            out << block << std::flush;
        }
        good = out.good();
        done = true;
    });
    while (!started) std::this_thread::yield();

    std::string got;
    char chunk[512];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (bool drained = false; !drained && std::chrono::steady_clock::now() < deadline;) {
        const bool finished = done;
        if (!finished) pthread_kill(writerThread, SIGUSR2);
        pollfd p = {fds[0], POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) {
            drained = finished;
            continue;
        }
        ssize_t n = read(fds[0], chunk, sizeof chunk);  // small reads keep the writer blocked
        if (n > 0) got.append(chunk, static_cast<size_t>(n));
    }
    writer.join();
    close(fds[0]);
    close(fds[1]);
    sigaction(SIGUSR2, &previous, nullptr);
    EXPECT_TRUE(good);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

}  // namespace
