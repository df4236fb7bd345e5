#include "program/LKProgram.h"

#include <libxml/parser.h>

#include <csignal>

#include "ConsoleStream.h"
#include "PathText.h"
#include "Text.h"
#include "connection/CGatewayConnection.h"
#include "messages/CPellaxException.h"
#include "messages/LKServerText.h"
#include "output/CConsoleLog.h"
#include "program/LKHelpText.h"
#include "program/LKMessageBases.h"
#include "program/LKWinsock.h"

namespace {

// A command-line error (CPellaxException::kCommandLineError), printed with the help text.
[[noreturn]] void ThrowCommandLineError(const std::string& text) {
    CPellaxException error;
    error.SetMessage(text);
    throw error;
}

[[noreturn]] void ThrowOptionsError(const char* command) {
    ThrowCommandLineError(std::string("Incorrect command line options for ") + command + ".");
}

// A mistyped option must not become part of a value (a folder "-Verfy") or go unheeded: the run
// stops before anything is done.
void RefuseUnknownOption(const CLKOptions& options) {
    std::string argument;
    if (!options.FindUnknownOption(argument)) return;
    // As typed (the host's bytes), control bytes shown as codes.
    ThrowCommandLineError("Incorrect command line option '" + LKControlCodes(argument, false) + "'.");
}

std::vector<std::string> Destinations(const CLKOptions& options) {
    std::vector<std::string> list;
    options.GetDestinations(list);
    return list;
}

std::string Source(const CLKOptions& options) {
    std::string source;
    options.GetSource(source);
    return source;
}

// Whether command is requested (asked): a request whose options are incomplete (not complete) is a
// command-line error. Asked of every command that is to run before the first of them runs.
bool Requested(bool asked, bool complete, const char* command) {
    if (!asked) return false;
    if (!complete) ThrowOptionsError(command);
    return true;
}

// The Clone's temp folder as the command line gives it.
std::string CloneTemp(const CLKOptions& options) {
    std::string tempPath;
    options.GetCloneTemp(tempPath);
    return platform::PathFromArgument(tempPath);
}

bool BackupRequested(const CLKOptions& options) {
    std::vector<std::string> drives;
    return Requested(options.HasBackup(), options.HasSource() && options.GetBackupDrives(drives), "Backup");
}

bool RestoreRequested(const CLKOptions& options) {
    return Requested(options.HasRestore(), options.HasDestinations(), "Restore");
}

bool CleanRequested(const CLKOptions& options) {
    return Requested(options.HasClean(), options.HasDestinations(), "Clean");
}

bool CloneRequested(const CLKOptions& options) {
    return Requested(options.HasClone(), options.HasSource() && options.HasDestinations(), "Clone");
}

bool VerifyRequested(const CLKOptions& options) {
    return Requested(options.HasVerify(), options.HasSource() && options.HasDestinations(), "Verify");
}

// The commands in their order, once the command line holds no unknown option; ran records
// whether one ran. It is updated as each command returns, so an exception leaves the value it had.
void TryCommands(CLKOptions& options, CConsoleLog& sink, CLKCommandDrivers& drivers, bool& ran) {
    RefuseUnknownOption(options);
    if (RunBackup(options, sink, drivers)) {
        ran = true;
        return;
    }
    sink.Start(nullptr);
    if (RunRestore(options, sink, drivers)) {
        ran = true;
        return;
    }
    // A command-line error runs nothing: a Clean must not delete before a later command's request
    // is found incomplete.
    const bool clean = CleanRequested(options);
    const bool clone = CloneRequested(options);
    VerifyRequested(options);
    // A Clean before a Clone must not wipe the clone's source, nor the destinations for a clone
    // whose temp folder cannot be made: checked before anything is deleted.
    if (clean && clone &&
        !drivers.CheckClone(sink, CloneTemp(options), Source(options), Destinations(options))) {
        ran = true;  // the Error says why nothing ran
        return;
    }
    ran = RunClean(options, sink, drivers);
    ran = RunClone(options, sink, drivers) || ran;
    ran = RunVerify(options, sink, drivers) || ran;
}

}  // namespace

bool RunBackup(CLKOptions& options, COutputSink& sink, CLKCommandDrivers& drivers) {
    if (!BackupRequested(options)) return false;
    std::vector<std::string> drives;
    options.GetBackupDrives(drives);
    for (std::string& drive : drives) drive = platform::PathFromArgument(drive);
    drivers.Backup(sink, Source(options), drives);
    return true;
}

bool RunRestore(CLKOptions& options, COutputSink& sink, CLKCommandDrivers& drivers) {
    if (!RestoreRequested(options)) return false;
    std::string backupDrive, password, restoreDrive;
    options.GetRestore(backupDrive);
    options.GetRestorePassword(password);
    options.GetRestoreDrive(restoreDrive);
    backupDrive = platform::PathFromArgument(backupDrive);
    restoreDrive = platform::PathFromArgument(restoreDrive);
    // The key is made from the password's bytes in the program's text, as the backup's was.
    password = platform::Utf8ToCp1252(password);
    sink.HidePassword(password);
    drivers.Restore(sink, !options.HasNoDecrypt(), backupDrive, Destinations(options).front(), password,
                    restoreDrive);
    return true;
}

bool RunClean(CLKOptions& options, COutputSink& sink, CLKCommandDrivers& drivers) {
    if (!CleanRequested(options)) return false;
    drivers.Clean(sink, Destinations(options));
    return true;
}

bool RunClone(CLKOptions& options, COutputSink& sink, CLKCommandDrivers& drivers) {
    if (!CloneRequested(options)) return false;
    drivers.Clone(sink, CloneTemp(options), Source(options), Destinations(options),
                  options.HasNoDuplicates());
    return true;
}

bool RunVerify(CLKOptions& options, COutputSink& sink, CLKCommandDrivers& drivers) {
    if (!VerifyRequested(options)) return false;
    drivers.Verify(sink, Source(options), Destinations(options));
    return true;
}

int RunCommands(CLKOptions& options, CLKCommandDrivers& drivers, std::ostream& out, LocalTimeSource clock,
                CLogDevice device) {
    StartWinsock();
    InitMessageBases();
    const std::string& help = CLKOptions::GetHelpText();
    int code = kExitSuccess;
    try {
        CConsoleLog sink(out, std::move(clock), std::move(device));
        bool ran = false;
        bool lineError = false;
        try {
            TryCommands(options, sink, drivers, ran);
            if (!ran) {
                out << help;
                lineError = true;  // no command was asked for
            }
        } catch (const CPellaxException& e) {
            if (e.GetCode() == CPellaxException::kCommandLineError) {
                out << e.GetMessage() << "\r\n\r\n" << help;
                lineError = true;
            } else {
                sink.Error(e.GetMessage());
            }
        } catch (const std::exception& e) {
            sink.Error(e.what());
        }
        out.flush();
        sink.Finish(ran);
        sink.Close();  // the summary, and the log's last flush, which may fail: an Error
        if (sink.IsAborted()) {
            code = kExitAborted;
        } else if (sink.GetErrorCount() > 0 || sink.IsUnfinished()) {
            code = kExitErrors;
        } else if (lineError) {
            code = kExitCommandLine;
        }
    } catch (const CPellaxException& e) {
        out << e.GetMessage() << "\r\n";
        code = kExitErrors;
    }
    out.flush();
    StopWinsock();
    return code;
}

int RunCommands(CLKOptions& options) {
    CLKCommandDrivers drivers;
    return RunCommands(options, drivers, platform::ConsoleStream::StandardOutput());
}

void PrepareProcess() {
    // A console that can no longer be written (a closed pipe) fails its writes instead of ending the
    // process: the run goes on quietly, and the log gets every line.
    std::signal(SIGPIPE, SIG_IGN);
}

int ProgramMain(int argc, char** argv) {
    PrepareProcess();
    xmlInitParser();  // the catalogue's XML library, ready for the main thread
    CGatewayConnection::SetRequiredVersion(1, 2, 4, 0);
    CLKOptions options;
    CLKOptions::SetHelpText(LoadHelpText());
    options.Build(argc, argv);
    int code = kExitSuccess;
    if (options.HasHelp()) {
        std::ostream& out = platform::ConsoleStream::StandardOutput();
        out << CLKOptions::GetHelpText();
        out.flush();
    } else {
        code = RunCommands(options);
    }
    CLKOptions::SetHelpText(std::string());
    xmlCleanupParser();
    return code;
}
