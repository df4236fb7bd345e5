/*
 * Makes the run's log file and writes its lines behind the program. OpenLog and OpenPath both go
 * through Create_, which first ends any open file and then queues nothing until a new file is
 * made. WriteLine adds the local-time prefix, converts the line to UTF-8 and hands it to
 * WriteBehind. ThrowFailure and Close collect the failure WriteBehind recorded, count its lines as
 * lost and throw CLogException with the first failed line.
 */
#include "output/CLog.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include "PathText.h"
#include "ShellPath.h"
#include "Text.h"
#include "messages/LKPlatformError.h"
#include "output/CLogException.h"

namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char* Name(const char* const* names, int count, int index) {
    return (index >= 0 && index < count) ? names[index] : "???";
}

}  // namespace

std::string CLog::FileName(const std::tm& t) {
    char name[96];
    std::snprintf(name, sizeof name, "Log for %s %02d %s %02d_%02d_%02d %04d.txt", Name(kDays, 7, t.tm_wday),
                  t.tm_mday, Name(kMonths, 12, t.tm_mon), t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
    return name;
}

std::string CLog::NumberedName(const std::string& name, int number) {
    // For example, "Log.txt" with 3 gives "Log (3).txt"; a name without a dot gets the suffix at
    // its end.
    if (number <= 1) return name;
    const std::string suffix = " (" + std::to_string(number) + ")";
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

CLog::CLog(LocalTimeSource clock, CLogDevice device)
    : clock_(std::move(clock)), behind_(std::move(device.write), std::move(device.flush)) {}

platform::Status CLog::Create_(const std::string& path) {
    // Ending the write-behind lets the lines queued for the old file finish before that file
    // closes.
    if (file_.IsOpen()) {
        lost_ += behind_.End().pieces;  // a failure not yet thrown is not thrown any more
        file_.Close();
    }
    path_ = path;
    platform::Status status = file_.CreateNew(path);
    // While creation fails no file is open, so WriteLine drops lines rather than queuing them.
    if (status) behind_.Begin(&file_);
    return status;
}

void CLog::OpenLog(const std::string& folder) {
    const std::string name = FileName(clock_());
    platform::Status status;
    // Only EEXIST moves on to the next number, so any other error, or every name taken, leaves a
    // failed status and the last path tried in path_ for the exception.
    for (int number = 1; number <= kMaxLogsPerSecond; ++number) {
        status = Create_(platform::PathAppend(folder, NumberedName(name, number)));
        if (status || status.error() != EEXIST) break;  // made, or no later name would be
    }
    ThrowIfFailed_(status);
}

void CLog::OpenPath(const std::string& path) {
    ThrowIfFailed_(Create_(path));
}

void CLog::ThrowIfFailed_(const platform::Status& status) const {
    if (status) return;
    ThrowPlatformError<CLogException>(status, CLogCodes::kOpenFailed, platform::PathText(path_));
}

void CLog::FormatPrefix(std::string& out) const {
    std::tm t = clock_();
    char prefix[40];
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and the % 100 for a two-digit year.
    std::snprintf(prefix, sizeof prefix, "%02d/%02d/%02d %02d:%02d:%02d : ", t.tm_mon + 1, t.tm_mday,
                  t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec);
    out += prefix;
}

void CLog::WriteLine(const std::string& text) {
    if (!file_.IsOpen()) return;
    std::string line;
    FormatPrefix(line);
    line += text;
    line += "\r\n";
    // The line counts when it is queued, not when it is written; lost_ later counts which of these
    // failed.
    ++lines_;
    // The Windows-1252 line goes along as the failure's note, so an exception can quote the line
    // as the program wrote it.
    std::string bytes = platform::Cp1252ToUtf8(line);
    behind_.Append(std::move(bytes), std::move(line));
}

void CLog::ThrowFailure(bool wait) {
    ThrowIfLost_(behind_.TakeFailure(wait));
}

void CLog::Close() {
    if (!file_.IsOpen()) return;
    // End waits for every queued line, so the file closes first and is closed even when the
    // failure then throws.
    const platform::WriteBehind::Failure last = behind_.End();
    file_.Close();
    ThrowIfLost_(last);
}

void CLog::ThrowIfLost_(const platform::WriteBehind::Failure& failure) {
    if (!failure) return;
    lost_ += failure.pieces;
    ThrowWriteFailed_(failure.status, failure.note);
}

void CLog::ThrowWriteFailed_(const platform::Status& status, const std::string& line) const {
    // The line as it reads, without the line end (nor a text's own at its end); a full stop that
    // ends it is the message's own.
    std::size_t end = line.find_last_not_of("\r\n");
    // For example, "Saved album.\r\n" is shown as "Saved album". A line that is only "." keeps its
    // dot because end is 0, and a line of only "\r\n" gives an empty text.
    if (end != std::string::npos && end > 0 && line[end] == '.') --end;
    const std::string shown = end == std::string::npos ? std::string() : line.substr(0, end + 1);
    ThrowPlatformError<CLogException>(status, CLogCodes::kWriteFailed, platform::PathText(path_), shown);
}
