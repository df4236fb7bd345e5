// The console and log-file output sink: messages on standard output ("ERROR ", "WARNING " lines and
// a progress line) and in the log file (CLog, framed warning and error blocks), the counts of
// errors and warnings with the closing summary, and the abort flag that SIGINT, SIGTERM, SIGHUP
// and SIGQUIT set (their handler restarts interrupted calls; the console stream retries the rest,
// so a signal loses no console output). Texts are the program's Windows-1252 bytes; both outputs get UTF-8.
// Each line of a message is logged whatever became of the one before; the log's first failure is
// shown once and counts as an Error, and Close names the lines the log could not hold.
// Every password registered with HidePassword is written to the log as "********" where it stands
// as a whole (not inside a longer word): one of 4 bytes or more in every message, a shorter one in
// the message that follows its registration (the one that inserts it) only. Control bytes in a message other
// than its line ends
// ("\r\n") and tabs are shown as "\xNN". The progress line is rewritten at most every 100 ms, but
// its last percentage is always shown before the line ends (with what follows it), and a message ends
// an open line first. Main thread only, but for the abort flag, which a signal handler sets (lock-free
// atomic).
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ConsoleStream.h"
#include "output/CLog.h"
#include "output/COutputSink.h"

class CConsoleLog : public COutputSink {
  public:
    // out must outlive this object. device: how the log's lines reach the disk.
    explicit CConsoleLog(std::ostream& out = platform::ConsoleStream::StandardOutput(),
                         LocalTimeSource clock = LocalNow, CLogDevice device = CLogDevice());
    // Closes (Close) unless that was done, and removes the signal handler.
    ~CConsoleLog() override;
    CConsoleLog(const CConsoleLog&) = delete;
    CConsoleLog& operator=(const CConsoleLog&) = delete;

    // Opens the log file in folder (null: the current folder), writes the banner and installs the
    // signal handler. A CLogException of the opening passes to the caller; the banner's lines fail as
    // any line does.
    void Start(const char* folder) override;
    void Info(const std::string& text) override;
    void Warning(const std::string& text) override;
    void Error(const std::string& text) override;
    void Progress(const std::string& label, int percent) override;
    bool IsAborted() override;
    void HidePassword(const std::string& password) override;
    void MarkUnfinished() override { unfinished_ = true; }

    // Records whether a command ran and releases a pending end-of-session deadline.
    void Finish(bool ran);
    // Logs the summary when a command ran and closes the log, waiting for its last flush, then shows
    // the summary on the console; a log failure found here counts before the exit code is read.
    // Then, when the log could not hold every line, says how many on the console. Once; later
    // messages go to the console only.
    void Close();
    // The number of errors reported so far, a failure of the log included.
    int GetErrorCount() const { return errors_; }
    // Whether MarkUnfinished was called.
    bool IsUnfinished() const { return unfinished_; }

    // The closing summary for the given counts.
    static std::string Summary(int errors, int warnings);

  private:
    // Writes text to the console; without flush it may wait in the stream for what follows.
    void Console(const std::string& text, bool flush = true);
    void LogLines(std::initializer_list<const char*> before, const std::string& text,
                  std::initializer_list<const char*> after);
    // Runs use, a use of the log; the log's first failure goes to the console as an Error, and
    // the run goes on.
    void LogGuarded(const std::function<void()>& use);
    // Runs use; the text of the log's failure it threw, or "" when none.
    static std::string LogFailure(const std::function<void()>& use);
    // Shows text, the log's failure, on the console and counts it as an Error, unless one was.
    void LogFailed(const std::string& text);
    std::string Masked(const std::string& text) const;
    // Writes a message, its control bytes shown as codes: on the console after prefix (ending an
    // open progress line first), and in the log between the lines before and after.
    void Message(const std::string& prefix, std::initializer_list<const char*> before,
                 const std::string& text, std::initializer_list<const char*> after);
    // Ends an open progress line, showing the last percentage first when it was held back.
    void EndProgressLine(bool flush);
    void ShowPercent(int percent, bool flush);
    void InstallControlHandler();
    void RemoveControlHandler();

    CLog log_;                   // the log file
    bool ran_ = true;            // whether a command ran; set by Finish
    int errors_ = 0;             // Error calls so far
    int warnings_ = 0;           // Warning calls so far
    bool unfinished_ = false;    // the run fell short without an Error (MarkUnfinished)
    bool logFailed_ = false;     // the log's first failure was shown
    bool closed_ = false;        // Close ran
    std::ostream& out_;          // standard output, or a test's stream
    int lastPercent_ = 0;        // the last percentage given, or the end value
    int shownPercent_ = -1;      // the percentage the progress line shows; -1: no line open
    std::string progressLabel_;  // the open progress line's label
    std::chrono::steady_clock::time_point shownAt_;  // when the progress line was last rewritten
    std::vector<std::string> passwords_;             // hidden in the log, longest first
    std::string insertSecret_;           // the secret the next message inserts, whatever its length
    bool handlerInstalled_ = false;      // whether previous_ holds dispositions to restore
    struct sigaction previous_[4] = {};  // the dispositions replaced by the handler
};
