// Every wait, pause and time-out of the application, in one place, with the program's values as
// defaults. Tests shorten them in-process; nothing else changes them.
// Set before the work starts; read from any thread after that.
#pragma once

struct CLKSettings {
    // How long after a signal that ends the session (SIGHUP, SIGTERM) the run may take to end
    // cleanly before the process is ended.
    unsigned consoleWaitMs = 60000;

    // How often a wait of a server connection (a request's, the standby loop's, a connect's) asks
    // whether the user has aborted.
    unsigned abortPollMs = 200;

    // Server connection: the wait for the reply to most remote-control requests, and for a
    // connection to the remote-control port to open.
    unsigned requestWaitMs = 20000;
    // How long a server may take to reach the power mode asked for before standby fails.
    unsigned standbyLimitMs = 120000;
    // The pause between two polls of the power mode while waiting for it to change.
    unsigned standbyPollPauseMs = 100;
    // The pause after a server has been woken from standby, before it is used.
    unsigned wakeSleepMs = 20000;
    // The receive thread's pause after a read that got nothing (the server closed the connection,
    // or the socket failed) before it reads again; stopping ends the pause at once.
    unsigned receivePauseMs = 100;

    // Music-library browser: the wait for the track list of one album.
    unsigned trackListWaitMs = 60000;
    // The wait for deleting an album, or changing its title, artist and genre.
    unsigned albumEditWaitMs = 40000;

    // Transfer progress: how long each wait for the peer during a track file's transfer may take
    // before the transfer stops.
    unsigned transferPollMs = 30000;

    // Exporter: the pause, with the destination disconnected, before each attempt to remove the
    // placeholders of the tracks without media from an album just sent.
    unsigned placeholderRetryPauseMs = 20000;

    // The process-wide settings.
    static CLKSettings& Get();
};
