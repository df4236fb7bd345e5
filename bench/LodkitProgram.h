// Runs the built lodkit program as a user does: a process of its own, with its console read through
// a pipe and its log file in a folder of the run; and tallies the CPU of the program's runs and of
// the floors beside them. Main thread only.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "RatioReport.h"

extern char** environ;

namespace bench {

// What one run of the program took and said.
struct ProgramRun {
    double seconds = -1;      // from start to exit; negative when it could not be run
    double cpuSeconds = -1;   // its user and system time
    double userSeconds = -1;  // its user time alone (what a loaded machine's system calls do not inflate)
    std::string console;      // what it wrote to its standard output
    // Whether it ran and its closing summary counts no error and no warning.
    bool Clean() const {
        return seconds >= 0 && console.find("Completed with 0 Errors and 0 Warnings") != std::string::npos;
    }
};

// Runs LODKIT_PROGRAM with args in folder (its current folder, where a log file goes unless the
// command puts it elsewhere), with the environment of this process plus env ("NAME=value" each).
inline double CpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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
    run.cpuSeconds = CpuSeconds(usage);
    run.userSeconds =
        static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
    return run;
}

// The CPU (user and system) of the program's runs and of the floors copied in a child process, so
// that a ratio can be told apart from a program that waits: counters "lodkit_cpu_s" and
// "floor_cpu_s", the medians over the runs.
class CpuTally {
  public:
    // Runs the program as RunLodkit does and notes its CPU.
    ProgramRun Lodkit(const std::vector<std::string>& args, const std::string& folder,
                      const std::vector<std::string>& env = {}) {
        ProgramRun run = RunLodkit(args, folder, env);
        if (run.seconds >= 0) lodkit_.push_back(run.cpuSeconds);
        return run;
    }
    // Runs a floor whose copying is a child process of this one, and notes the child's CPU.
    double Floor(const std::function<double()>& floor) {
        rusage before{}, after{};
        ::getrusage(RUSAGE_CHILDREN, &before);
        const double seconds = floor();
        ::getrusage(RUSAGE_CHILDREN, &after);
        if (seconds >= 0) floor_.push_back(CpuSeconds(after) - CpuSeconds(before));
        return seconds;
    }
    void Report(benchmark::State& state) const {
        state.counters["lodkit_cpu_s"] = Median(lodkit_);
        state.counters["floor_cpu_s"] = Median(floor_);
    }

  private:
    std::vector<double> lodkit_, floor_;
};

}  // namespace bench
