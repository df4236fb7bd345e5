// The log file of a run: "Log for <date and time>.txt" in a folder, one line per message, each
// line prefixed with the local date and time and flushed to disk as it is written.
// Texts arrive as the program's Windows-1252 bytes and are written as UTF-8.
// Owns its file. Main thread only.
#pragma once

#include <ctime>
#include <string>

#include "File.h"
#include "LKClock.h"

class CLog {
  public:
    explicit CLog(LocalTimeSource clock = LocalNow) : clock_(std::move(clock)) {}
    virtual ~CLog() = default;
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // Opens "Log for %a %d %b %H_%M_%S %Y.txt" of the local time in folder.
    void OpenLog(const std::string& folder);
    // Creates the file at path, replacing one of that name; throws CLogException 1.
    void OpenPath(const std::string& path);
    // Writes prefix + text + "\r\n" in one write and flushes it to disk; nothing while no file is
    // open. Throws CLogException 2 when the line could not be written whole.
    void WriteLine(const std::string& text);
    // Appends "MM/DD/YY HH:MM:SS : " of the local time to out.
    void FormatPrefix(std::string& out) const;

    bool IsOpen() const { return file_.IsOpen(); }
    const std::string& GetPath() const { return path_; }

    // The log file's name for local time t, with English day and month names.
    static std::string FileName(const std::tm& t);

  private:
    LocalTimeSource clock_;  // where the local time comes from
    std::string path_;       // the log file's full path
    platform::File file_;    // the open file; closed by its destructor
};
