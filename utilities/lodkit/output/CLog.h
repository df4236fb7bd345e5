// The log file of a run, "Log for <date and time>.txt" (or "... (2).txt" when a run of the same second
// has that name: a log never replaces anything), one line per message prefixed with the local date and
// time, as UTF-8. The lines are written and flushed to disk behind the program, on the log's own
// thread (WriteBehind), so no line waits on the disk; the lines that were not written whole or not
// flushed are thrown when asked, with the first of them, and counted. Owns its file and that thread.
// Main thread only; the log's thread runs the device's write and flush.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "File.h"
#include "WriteBehind.h"
#include "output/CLogDevice.h"
#include "output/LKClock.h"

class CLog {
  public:
    explicit CLog(LocalTimeSource clock = LocalNow, CLogDevice device = CLogDevice());
    virtual ~CLog() = default;
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // Creates "Log for %a %d %b %H_%M_%S %Y.txt" of the local time in folder, or when that name is
    // taken the first free one of "... (2).txt" to "... (kMaxLogsPerSecond).txt"; throws
    // CLogException 1 with the last name tried.
    void OpenLog(const std::string& folder);
    // Creates the file at path as a new file; throws CLogException 1 when that fails, also when
    // anything (a file, a link) is at path already, which stays as it is.
    void OpenPath(const std::string& path);
    // Hands prefix + text + "\r\n" to the log's thread, to be written and flushed behind; nothing
    // while no file is open. Waits only while a few MiB of lines wait for a slow disk already.
    void WriteLine(const std::string& text);
    // Throws CLogException 2 with the first of the lines that were not written whole or not flushed
    // since the last call; nothing when none failed. With wait, first waits until every line given
    // is written and flushed.
    void ThrowFailure(bool wait = false);
    // Waits until every line given is written and flushed, and closes the file; nothing while no
    // file is open. Throws as ThrowFailure does, once the file is closed.
    void Close();
    // Appends "MM/DD/YY HH:MM:SS : " of the local time to out.
    void FormatPrefix(std::string& out) const;

    bool IsOpen() const { return file_.IsOpen(); }
    const std::string& GetPath() const { return path_; }
    // The lines given to WriteLine while a file was open, and how many of them the log could not
    // hold: not written whole, or covered by a flush that failed (counted once that is known:
    // thrown, or passed over by a new OpenPath).
    std::uint64_t GetLineCount() const { return lines_; }
    std::uint64_t GetLostLineCount() const { return lost_; }

    // The log file's name for local time t, with English day and month names.
    static std::string FileName(const std::tm& t);
    // The name of the number-th log of one second: name itself for 1, else name with " (number)"
    // before its ".txt".
    static std::string NumberedName(const std::string& name, int number);
    // The most logs that one second's runs make in one folder.
    static constexpr int kMaxLogsPerSecond = 1000;

  private:
    // Closes an open file, then creates path as a new file and keeps path as the log's path.
    platform::Status Create_(const std::string& path);
    // Throws CLogException 1 with the log's path and status's error when status failed.
    void ThrowIfFailed_(const platform::Status& status) const;
    // Counts failure's lines as lost and throws CLogException 2 for it; nothing when none failed.
    void ThrowIfLost_(const platform::WriteBehind::Failure& failure);
    // Throws CLogException 2 with the log's path, line (without its line end) and status's error.
    [[noreturn]] void ThrowWriteFailed_(const platform::Status& status, const std::string& line) const;

    LocalTimeSource clock_;    // where the local time comes from
    std::string path_;         // the log file's full path
    platform::File file_;      // the open file; closed by its destructor
    std::uint64_t lines_ = 0;  // lines given while a file was open
    std::uint64_t lost_ = 0;   // of them, the lines not written whole or not flushed
    // Writes and flushes the lines; destroyed before file_, it finishes with them first.
    platform::WriteBehind behind_;
};
