#include "LodkitRun.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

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
LodkitResult Run(const std::vector<std::string>& args, const std::string& folder, int timeoutMs,
                 const std::function<void(pid_t, const std::string&)>& tick) {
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
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::function<void()> poke;
    if (tick && pid > 0) poke = [&] { tick(pid, result.out); };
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
    return Run(args, folder, timeoutMs, [&](pid_t pid, const std::string&) {
        if (!sent && interrupt()) sent = kill(pid, SIGINT) == 0;
    });
}

LodkitResult RunLodkitUntil(const std::vector<std::string>& args, const std::string& folder,
                            const std::string& killAt, int timeoutMs) {
    bool sent = false;
    return Run(args, folder, timeoutMs, [&](pid_t pid, const std::string& out) {
        if (!sent && out.find(killAt) != std::string::npos) sent = kill(pid, SIGKILL) == 0;
    });
}
