#include "LodkitRun.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

std::string LodkitPath() {
    return std::string(LODKIT_BINARY_DIR) + "/utilities/lodkit/lodkit";
}

namespace {

// Reads the pipe until it closes, the deadline passes or (when stopAt is not empty) out holds
// stopAt; false on the deadline.
bool ReadAll(int fd, std::string& out, std::chrono::steady_clock::time_point deadline,
             const std::string& stopAt = std::string()) {
    char buffer[4096];
    for (;;) {
        if (!stopAt.empty() && out.find(stopAt) != std::string::npos) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

LodkitResult RunLodkit(const std::vector<std::string>& args, const std::string& folder, int timeoutMs) {
    return RunLodkitUntil(args, folder, std::string(), timeoutMs);
}

LodkitResult RunLodkitUntil(const std::vector<std::string>& args, const std::string& folder,
                            const std::string& killAt, int timeoutMs) {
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
    if (pid < 0 || !ReadAll(fds[0], result.out, deadline, killAt)) {
        result.timedOut = pid > 0;
        if (pid > 0) kill(pid, SIGKILL);
    } else if (!killAt.empty() && result.out.find(killAt) != std::string::npos) {
        kill(pid, SIGKILL);
    }
    close(fds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}
