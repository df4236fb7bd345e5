// Runs the built lodkit program as a user does: a process of its own, with its console read through
// a pipe and its log file in a folder of the run. Main thread only.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// What one run of the program took and said.
struct ProgramRun {
    double seconds = -1;     // from start to exit; negative when it could not be run
    double cpuSeconds = -1;  // its user and system time
    std::string console;     // what it wrote to its standard output
    // Whether it ran and its closing summary counts no error and no warning.
    bool Clean() const {
        return seconds >= 0 && console.find("Completed with 0 Errors and 0 Warnings") != std::string::npos;
    }
};

// Runs LODKIT_PROGRAM with args in folder (its current folder, where a log file goes unless the
// command puts it elsewhere), with the environment of this process plus env ("NAME=value" each).
inline ProgramRun RunLodkit(const std::vector<std::string>& args, const std::string& folder,
                            const std::vector<std::string>& env = {}) {
    ProgramRun run;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return run;
    std::vector<std::string> words = args;
    words.insert(words.begin(), LODKIT_PROGRAM);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = env;
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());  // first: they win over this process's
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    char buffer[4096];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        run.console.append(buffer, static_cast<size_t>(got));
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return run;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
    run.seconds = seconds;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

}  // namespace bench
