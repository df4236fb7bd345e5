// Runs the built lodkit program in a given folder and collects its standard output and exit code.
// The run is bounded in time: a program still running at the deadline is killed.
// One call at a time per object; no shared state.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct LodkitResult {
    int exitCode = -1;  // the exit code, or -1 when the program did not exit normally
    bool timedOut = false;
    std::string out;  // everything written to standard output
};

// The built program's path.
std::string LodkitPath();

// Runs lodkit with args in folder, for at most timeoutMs.
LodkitResult RunLodkit(const std::vector<std::string>& args, const std::string& folder,
                       int timeoutMs = 20000);

// As RunLodkit; while the program runs, interrupt() is asked every few milliseconds, and once it
// answers true the program is sent SIGINT (once), as Ctrl-C would.
LodkitResult RunLodkitInterrupted(const std::vector<std::string>& args, const std::string& folder,
                                  const std::function<bool()>& interrupt, int timeoutMs = 20000);

// RunLodkit of a program started with the signals in ignored ignored, as nohup (SIGHUP) or a
// shell's background job (SIGINT, SIGQUIT) starts it; once when() answers true it is sent sig
// (once), and *sent says whether it was.
LodkitResult RunLodkitSignalledWhen(const std::vector<std::string>& args, const std::string& folder,
                                    const std::vector<int>& ignored, int sig,
                                    const std::function<bool()>& when, bool* sent, int timeoutMs = 20000);

// RunLodkitInterrupted that kills the program (SIGKILL) instead, as soon as when() answers true.
LodkitResult RunLodkitKilledWhen(const std::vector<std::string>& args, const std::string& folder,
                                 const std::function<bool()>& when, int timeoutMs = 20000);

// RunLodkit that kills the program (SIGKILL) as soon as its output holds killAt; timedOut then
// stays false and exitCode -1.
LodkitResult RunLodkitUntil(const std::vector<std::string>& args, const std::string& folder,
                            const std::string& killAt, int timeoutMs = 20000);

// RunLodkit that sends the program SIGINT, as Ctrl-C would, as soon as its output holds at, once
// before() (when given) has run.
LodkitResult RunLodkitInterruptedAt(const std::vector<std::string>& args, const std::string& folder,
                                    const std::string& at, const std::function<void()>& before,
                                    int timeoutMs = 20000);

// RunLodkit whose reader closes the pipe after the first bytes of the output, as `lodkit | head -c
// bytes` does; out holds those bytes. The program must then end by itself within timeoutMs.
LodkitResult RunLodkitHead(const std::vector<std::string>& args, const std::string& folder, std::size_t bytes,
                           int timeoutMs = 20000);

// The exit code of a run that was not aborted and whose command line was complete: 1 when out holds
// an Error line, else 0.
int ExitCodeFor(const std::string& out);
