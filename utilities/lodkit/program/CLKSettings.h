// Every wait, pause and time-out of the application, in one place, with the program's values as
// defaults. Tests shorten them in-process; nothing else changes them.
// Set before the work starts; read from any thread after that.
#pragma once

struct CLKSettings {
    // How long after a signal that ends the session (SIGHUP, SIGTERM) the run may take to end
    // cleanly before the process is ended.
    unsigned consoleWaitMs = 60000;

    // The process-wide settings.
    static CLKSettings& Get();
};
