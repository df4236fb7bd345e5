#include "output/CConsoleLog.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include "FileSystem.h"
#include "PathText.h"
#include "Text.h"
#include "messages/CLKResString.h"
#include "messages/LKServerText.h"
#include "output/CLogException.h"
#include "settings/CLKSettings.h"
#include "settings/LKVersion.h"

namespace {

constexpr int kControlSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr const char* kPasswordMask = "********";
// A secret at least this long is hidden wherever it stands whole; a shorter one only in the
// message that inserts it.
constexpr std::size_t kLongSecret = 4;
// What lastPercent_ holds once a progress line has ended.
constexpr int kEndedPercent = 101;
// The least time between two rewrites of the progress line.
constexpr std::chrono::milliseconds kProgressInterval{100};

bool IsWordByte(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || u >= 0x80;
}

std::atomic<bool> g_aborted{false};        // the user asked to stop; never goes back
std::atomic<bool> g_deadlineArmed{false};  // a session-ending signal started the console wait
std::atomic<unsigned> g_waitSeconds{60};   // the console wait, in whole seconds
// Per control signal: it was ignored when the handler was installed, and stays so.
std::atomic<bool> g_keptIgnored[std::size(kControlSignals)] = {};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free);

// Runs in the signal's context: only async-signal-safe calls. The first signal sets the abort flag
// and gives the signals back their default action, so a second one ends the program at once (one
// that was ignored when the program started stays ignored). A
// signal that ends the session (hang-up, termination) leaves the run the console wait to end
// cleanly: then SIGALRM, whose default action ends the process, arrives unless Finish came first.
extern "C" void OnControlSignal(int sig) {
    int savedErrno = errno;
    g_aborted.store(true);
    for (std::size_t i = 0; i < std::size(kControlSignals); ++i) {
        if (!g_keptIgnored[i].load()) std::signal(kControlSignals[i], SIG_DFL);
    }
    if ((sig == SIGHUP || sig == SIGTERM) && !g_deadlineArmed.exchange(true)) alarm(g_waitSeconds.load());
    errno = savedErrno;
}

std::string VersionText() {
    char text[64];
    std::snprintf(text, sizeof text, "Version %d.%d.%d.%d", LKVersion::kMajor, LKVersion::kMinor,
                  LKVersion::kRelease, LKVersion::kBuild);
    return text;
}

}  // namespace

CConsoleLog::CConsoleLog(std::ostream& out, LocalTimeSource clock, CLogDevice device)
    : log_(std::move(clock), std::move(device)), out_(out) {}

CConsoleLog::~CConsoleLog() {
    Close();
    RemoveControlHandler();
}

void CConsoleLog::Close() {
    if (closed_) return;
    closed_ = true;
    std::string summary;
    if (ran_) {
        // The summary counts a failure of any line before it.
        LogGuarded([&] { log_.ThrowFailure(true); });
        summary = LKControlCodes(Summary(errors_, warnings_), true);
        EndProgressLine(false);
        LogLines({}, summary, {});
    }
    const std::string failure = LogFailure([&] { log_.Close(); });  // the last line's flush ends here
    if (ran_) Console(summary + "\r\n");  // the run's end shows once its every line is on disk
    if (!failure.empty()) LogFailed(failure);
    if (log_.GetLostLineCount() == 0) return;
    std::string lost;
    CLKResString(CLogException::messageBase_)
        .Format(lost, CLogCodes::kLinesLost, platform::PathText(log_.GetPath()),
                static_cast<unsigned>(log_.GetLostLineCount()), static_cast<unsigned>(log_.GetLineCount()));
    Console(lost + "\r\n");
}

void CConsoleLog::Start(const char* folder) {
    std::string where;
    if (folder != nullptr) {
        where = folder;
    } else {
        platform::CurrentFolder(&where);  // a host path: the host's bytes, unconverted
    }
    std::string banner = "Orvo Server Utilities " + VersionText();
    log_.OpenLog(where);
    log_.WriteLine(banner);
    log_.WriteLine("**************************************\r\n");
    InstallControlHandler();
}

void CConsoleLog::Info(const std::string& text) {
    Message("", {}, text, {});
}

void CConsoleLog::Warning(const std::string& text) {
    ++warnings_;
    Message("WARNING ", {"**** WARNING START ****"}, text, {"**** WARNING END ****"});
}

void CConsoleLog::Error(const std::string& text) {
    ++errors_;
    Message("ERROR ", {"**** ERROR START ****"}, text, {"**** ERROR END ****"});
}

void CConsoleLog::Message(const std::string& prefix, std::initializer_list<const char*> before,
                          const std::string& text, std::initializer_list<const char*> after) {
    const std::string shown = LKControlCodes(text, true);
    EndProgressLine(false);  // goes out with the message
    Console(prefix + shown + "\r\n");
    LogLines(before, shown, after);
}

void CConsoleLog::Progress(const std::string& label, int percent) {
    if (percent == lastPercent_) return;
    if (percent < 0 || percent > 100) {
        if (progressLabel_.empty()) progressLabel_ = label;  // a line that showed nothing yet ends too
        EndProgressLine(false);
        lastPercent_ = percent;
        return;
    }
    lastPercent_ = percent;
    progressLabel_ = label;
    const auto now = std::chrono::steady_clock::now();
    if (shownPercent_ >= 0 && percent != 100 && now - shownAt_ < kProgressInterval) return;
    // Only a timed rewrite goes out at once; a line's first and last percentages, and its end, go
    // with what follows them: a message, or the rewrite a tenth of a second on.
    ShowPercent(percent, shownPercent_ >= 0 && percent != 100);
    shownAt_ = now;
}

void CConsoleLog::ShowPercent(int percent, bool flush) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d%%", percent);
    Console("\r" + progressLabel_ + number, flush);
    shownPercent_ = percent;
}

void CConsoleLog::EndProgressLine(bool flush) {
    if (progressLabel_.empty()) return;  // no line open
    if (shownPercent_ != lastPercent_ && lastPercent_ >= 0 && lastPercent_ <= 100)
        ShowPercent(lastPercent_, false);
    Console("\r" + progressLabel_ + std::string(29, ' ') + "\r", flush);
    shownPercent_ = -1;
    progressLabel_.clear();
    lastPercent_ = kEndedPercent;
}

bool CConsoleLog::IsAborted() {
    return g_aborted.load();
}

void CConsoleLog::HidePassword(const std::string& password) {
    insertSecret_ = password;
    if (password.empty() || std::find(passwords_.begin(), passwords_.end(), password) != passwords_.end())
        return;
    passwords_.push_back(password);
    std::stable_sort(passwords_.begin(), passwords_.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void CConsoleLog::Finish(bool ran) {
    ran_ = ran;
    if (g_deadlineArmed.exchange(false)) alarm(0);
}

std::string CConsoleLog::Summary(int errors, int warnings) {
    char text[128];
    if (errors == 1 && warnings == 1) {
        std::snprintf(text, sizeof text, "Completed with 1 Error and and 1 Warning\r\n");
    } else if (errors == 1) {
        std::snprintf(text, sizeof text, "Completed with 1 Error and and %d Warnings\r\n", warnings);
    } else if (warnings == 1) {
        std::snprintf(text, sizeof text, "Completed with %d Errors and and 1 Warning\r\n", errors);
    } else {
        std::snprintf(text, sizeof text, "Completed with %d Errors and %d Warnings\r\n", errors, warnings);
    }
    return text;
}

void CConsoleLog::Console(const std::string& text, bool flush) {
    out_ << platform::Cp1252ToUtf8(text);
    if (flush) out_.flush();
}

void CConsoleLog::LogLines(std::initializer_list<const char*> before, const std::string& text,
                           std::initializer_list<const char*> after) {
    const std::string masked = Masked(text);
    insertSecret_.clear();  // only the message right after its registration inserts it
    // Each line goes in whatever became of the one before; a failure shows after them all.
    for (const char* line : before) LogGuarded([&] { log_.WriteLine(line); });
    LogGuarded([&] { log_.WriteLine(masked); });
    for (const char* line : after) LogGuarded([&] { log_.WriteLine(line); });
    LogGuarded([&] { log_.ThrowFailure(); });
}

void CConsoleLog::LogGuarded(const std::function<void()>& use) {
    const std::string failure = LogFailure(use);
    if (!failure.empty()) LogFailed(failure);
}

std::string CConsoleLog::LogFailure(const std::function<void()>& use) {
    try {
        use();
    } catch (const CLogException& e) {
        return e.GetMessage();
    } catch (...) {
        return "Logging Error";
    }
    return std::string();
}

void CConsoleLog::LogFailed(const std::string& text) {
    if (logFailed_) return;
    logFailed_ = true;
    ++errors_;
    Console(text + "\r\n");
}

std::string CConsoleLog::Masked(const std::string& text) const {
    std::string masked = text;
    std::vector<std::string> secrets;
    for (const std::string& password : passwords_) {
        if (password.size() >= kLongSecret || password == insertSecret_) secrets.push_back(password);
    }
    for (const std::string& password : secrets) {
        // Only where it stands whole: a short serial number never cuts a word that holds it.
        for (std::size_t pos = masked.find(password); pos != std::string::npos;) {
            const std::size_t end = pos + password.size();
            const bool whole =
                (pos == 0 || !IsWordByte(masked[pos - 1]) || !IsWordByte(password.front())) &&
                (end == masked.size() || !IsWordByte(masked[end]) || !IsWordByte(password.back()));
            if (!whole) {
                pos = masked.find(password, pos + 1);
                continue;
            }
            masked.replace(pos, password.size(), kPasswordMask);
            pos = masked.find(password, pos + std::char_traits<char>::length(kPasswordMask));
        }
    }
    return masked;
}

void CConsoleLog::InstallControlHandler() {
    if (handlerInstalled_) return;
    unsigned ms = CLKSettings::Get().consoleWaitMs;
    g_waitSeconds.store(std::max(1u, (ms + 999) / 1000));
    struct sigaction action = {};
    action.sa_handler = OnControlSignal;
    action.sa_flags = SA_RESTART;  // a write blocked on the console goes on after the signal
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kControlSignals); ++i) {
        sigaction(kControlSignals[i], nullptr, &previous_[i]);
        // A signal ignored as the program started (a hang-up under nohup, Ctrl-C for a background
        // job) is the caller's choice: it stays ignored.
        const bool ignored = (previous_[i].sa_flags & SA_SIGINFO) == 0 && previous_[i].sa_handler == SIG_IGN;
        g_keptIgnored[i].store(ignored);
        if (!ignored) sigaction(kControlSignals[i], &action, nullptr);
    }
    handlerInstalled_ = true;
}

void CConsoleLog::RemoveControlHandler() {
    if (!handlerInstalled_) return;
    for (std::size_t i = 0; i < std::size(kControlSignals); ++i)
        sigaction(kControlSignals[i], &previous_[i], nullptr);
    handlerInstalled_ = false;
}
