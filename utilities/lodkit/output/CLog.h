// The log file of a run: "Log for <date and time>.txt" in a folder, one line per message, each
// line prefixed with the local date and time, written at once and then flushed to disk, the flush
// running behind the program (FileSyncer); a later line or Close reports a flush that failed, with
// the line it was for. A log never replaces anything: a run that starts in the same second as an
// earlier one takes the next free name ("Log for <date and time> (2).txt").
// Texts arrive as the program's Windows-1252 bytes and are written as UTF-8.
// Owns its file. Main thread only.
#pragma once

#include <ctime>
#include <string>

#include "File.h"
#include "FileSyncer.h"
#include "output/LKClock.h"

class CLog {
  public:
    explicit CLog(LocalTimeSource clock = LocalNow) : clock_(std::move(clock)) {}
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
    // Writes prefix + text + "\r\n" in one write and starts flushing it to disk; nothing while no
    // file is open. Throws CLogException 2 when the line could not be written whole, or else, with
    // an earlier line, when the flush of that line failed (the first such line since the last report).
    void WriteLine(const std::string& text);
    // Waits for the flushes of the lines written and closes the file; nothing while no file is open.
    // Throws CLogException 2 with a line whose flush failed (the file is closed all the same).
    void Close();
    // Appends "MM/DD/YY HH:MM:SS : " of the local time to out.
    void FormatPrefix(std::string& out) const;

    bool IsOpen() const { return file_.IsOpen(); }
    const std::string& GetPath() const { return path_; }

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
    // Throws CLogException 2 with the log's path, line and status's error.
    [[noreturn]] void ThrowWriteFailed_(const platform::Status& status, const std::string& line) const;

    LocalTimeSource clock_;  // where the local time comes from
    std::string path_;       // the log file's full path
    platform::File file_;    // the open file; closed by its destructor
    // The flushes of the lines written, each noted with its line; destroyed before file_, it waits
    // for them first.
    platform::FileSyncer syncer_;
};
