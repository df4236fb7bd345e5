// The program's start and command flow: ProgramMain prepares the process and reads the command
// line; RunCommands refuses an argument that begins with "-" and is none of the options, then tries
// Backup, else Restore, else Clean, Clone and Verify (the options of all three checked before the
// first runs; for a Clean before a Clone, the clone's servers and temp folder too), prints
// command-line errors with the help text and ends with the summary. Each RunX answers whether its
// command was requested (and so ran) and throws a code-0 CPellaxException when its options are
// incomplete. Main thread only.
#pragma once

#include <iostream>

#include "output/CLogDevice.h"
#include "output/COutputSink.h"
#include "output/LKClock.h"
#include "program/CLKCommandDrivers.h"
#include "program/CLKOptions.h"

bool RunBackup(CLKOptions& options, COutputSink& sink, CLKCommandDrivers& drivers);
bool RunRestore(CLKOptions& options, COutputSink& sink, CLKCommandDrivers& drivers);
bool RunClean(CLKOptions& options, COutputSink& sink, CLKCommandDrivers& drivers);
bool RunClone(CLKOptions& options, COutputSink& sink, CLKCommandDrivers& drivers);
bool RunVerify(CLKOptions& options, COutputSink& sink, CLKCommandDrivers& drivers);

// The program's exit codes.
enum LKExitCode : int {
    kExitSuccess = 0,      // no Error reported (warnings allowed), or the help asked for
    kExitErrors = 1,       // at least one Error reported, or the run fell short of what it was asked
    kExitCommandLine = 2,  // incomplete options, or no command asked for: nothing ran
    kExitAborted = 130,    // the user aborted
};

// Runs the requested commands with drivers, writing to out (standard output) with the local time
// from clock and the log's lines through device; the exit code.
int RunCommands(CLKOptions& options, CLKCommandDrivers& drivers, std::ostream& out,
                LocalTimeSource clock = LocalNow, CLogDevice device = CLogDevice());
// The same with the real drivers on standard output.
int RunCommands(CLKOptions& options);

// What the process needs before any output: SIGPIPE ignored, so that writing to a closed console
// fails the write and ends nothing.
void PrepareProcess();

// The whole run below main; the exit code.
int ProgramMain(int argc, char** argv);
