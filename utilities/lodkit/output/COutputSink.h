// Where all output of the commands goes: information, warnings, errors, a progress line, and the
// question whether the user has asked to stop. CConsoleLog is the full implementation.
// Called from the main thread.
#pragma once

#include <string>

class COutputSink {
  public:
    virtual ~COutputSink() = default;
    // Begins output; folder is where the log file goes, null for the current folder.
    virtual void Start(const char* folder) { (void)folder; }
    virtual void Info(const std::string& text) = 0;
    virtual void Warning(const std::string& text) = 0;
    virtual void Error(const std::string& text) = 0;
    // Shows the progress of a long step; 101 (or any value outside 0-100) ends the line.
    virtual void Progress(const std::string& label, int percent) = 0;
    virtual bool IsAborted() = 0;
    // Registers a password in use (a serial number used as a key, a restore password): a sink that
    // keeps a log writes "********" there in its place. The console still shows it. A message that
    // inserts a password comes right after its registration.
    virtual void HidePassword(const std::string& password) { (void)password; }
    // Records that the run fell short of what it was asked without an Error saying so (an album
    // that did not reach a destination meant for it, a destination left out after a warning): the
    // exit code then tells a script. A sink without an exit code ignores it.
    virtual void MarkUnfinished() {}
};
