#include "LodkitRun.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "DefaultSignals.h"

std::string LodkitPath() {
    return std::string(LODKIT_BINARY_DIR) + "/utilities/lodkit/lodkit";
}

namespace {

// How often a run with an interrupt condition asks it.
constexpr int kTickMs = 5;

// Reads the pipe until it closes or the deadline passes; false on the deadline. With a tick, it is
// called after every read and at least every kTickMs meanwhile.
bool ReadAll(int fd, std::string& out, std::chrono::steady_clock::time_point deadline,
             const std::function<void()>& tick) {
    char buffer[4096];
    for (;;) {
        if (tick) tick();
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p = {fd, POLLIN, 0};
        int wait =
            tick ? std::min<int>(kTickMs, static_cast<int>(left.count())) : static_cast<int>(left.count());
        int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        if (ready == 0) {
            if (tick) continue;
            return false;
        }
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

// Runs lodkit; tick, when given, is called with the child's pid and its output so far while it runs.
// With keepBytes, the pipe is closed once that many bytes have arrived, as `| head -c` does, and the
// program is then left to end by itself before the deadline. The signals in ignored are ignored in
// the program from its start.
LodkitResult Run(const std::vector<std::string>& args, const std::string& folder, int timeoutMs,
                 const std::function<void(pid_t, const std::string&)>& tick, std::size_t keepBytes = 0,
                 const std::vector<int>& ignored = {}) {
    LodkitResult result;
    std::string path = LodkitPath();
    std::vector<std::string> words = args;
    words.insert(words.begin(), path);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        if (chdir(folder.c_str()) != 0) _exit(126);
        DefaultControlSignals();                       // whatever the test run was started with
        for (int sig : ignored) signal(sig, SIG_IGN);  // kept through exec
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::function<void()> poke;
    if (tick && pid > 0) poke = [&] { tick(pid, result.out); };
    if (keepBytes > 0 && pid > 0) {
        // Read up to keepBytes, then close the pipe and leave the program the rest of the time to end.
        char buffer[4096];
        while (result.out.size() < keepBytes && std::chrono::steady_clock::now() < deadline) {
            pollfd p = {fds[0], POLLIN, 0};
            if (poll(&p, 1, kTickMs) <= 0) continue;
            ssize_t got = read(fds[0], buffer, std::min(sizeof buffer, keepBytes - result.out.size()));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            result.out.append(buffer, static_cast<std::size_t>(got));
        }
        close(fds[0]);
        int status = 0;
        for (;;) {
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                result.timedOut = true;
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            usleep(kTickMs * 1000);
        }
        if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        return result;
    }
    if (pid < 0 || !ReadAll(fds[0], result.out, deadline, poke)) {
        result.timedOut = pid > 0;
        if (pid > 0) kill(pid, SIGKILL);
    }
    close(fds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

}  // namespace

LodkitResult RunLodkit(const std::vector<std::string>& args, const std::string& folder, int timeoutMs) {
    return Run(args, folder, timeoutMs, nullptr);
}

LodkitResult RunLodkitInterrupted(const std::vector<std::string>& args, const std::string& folder,
                                  const std::function<bool()>& interrupt, int timeoutMs) {
    bool sent = false;
    return RunLodkitSignalledWhen(args, folder, {}, SIGINT, interrupt, &sent, timeoutMs);
}

LodkitResult RunLodkitSignalledWhen(const std::vector<std::string>& args, const std::string& folder,
                                    const std::vector<int>& ignored, int sig,
                                    const std::function<bool()>& when, bool* sent, int timeoutMs) {
    *sent = false;
    return Run(
        args, folder, timeoutMs,
        [&](pid_t pid, const std::string&) {
            if (!*sent && when()) *sent = kill(pid, sig) == 0;
        },
        0, ignored);
}

LodkitResult RunLodkitKilledWhen(const std::vector<std::string>& args, const std::string& folder,
                                 const std::function<bool()>& when, int timeoutMs) {
    bool sent = false;
    return RunLodkitSignalledWhen(args, folder, {}, SIGKILL, when, &sent, timeoutMs);
}

namespace {

// Run that sends sig once the output holds at, after before() when given.
LodkitResult SignalledAt(const std::vector<std::string>& args, const std::string& folder,
                         const std::string& at, int sig, const std::function<void()>& before, int timeoutMs) {
    bool sent = false;
    return Run(args, folder, timeoutMs, [&](pid_t pid, const std::string& out) {
        if (sent || out.find(at) == std::string::npos) return;
        if (before) before();
        sent = kill(pid, sig) == 0;
    });
}

}  // namespace

LodkitResult RunLodkitUntil(const std::vector<std::string>& args, const std::string& folder,
                            const std::string& killAt, int timeoutMs) {
    return SignalledAt(args, folder, killAt, SIGKILL, nullptr, timeoutMs);
}

LodkitResult RunLodkitInterruptedAt(const std::vector<std::string>& args, const std::string& folder,
                                    const std::string& at, const std::function<void()>& before,
                                    int timeoutMs) {
    return SignalledAt(args, folder, at, SIGINT, before, timeoutMs);
}

LodkitResult RunLodkitHead(const std::vector<std::string>& args, const std::string& folder, std::size_t bytes,
                           int timeoutMs) {
    return Run(args, folder, timeoutMs, nullptr, bytes);
}

int ExitCodeFor(const std::string& out) {
    const bool error = out.rfind("ERROR ", 0) == 0 || out.find("\nERROR ") != std::string::npos ||
                       out.find("\rERROR ") != std::string::npos;
    return error ? 1 : 0;
}
