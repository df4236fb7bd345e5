// Update codes of UPDATE notifications: the kind (the first parameter's tag, by its position in the
// kind list) plus 256 times a sub-kind for the notifications that have one. The UPDATE parser hands
// them to PktCmdHandler::DoUpdate; the dispatcher routes by them.
// Constant data; any thread.
#pragma once

// Kind numbers: position of the first parameter's tag in the kind list.
enum UpdateKind : int {
    UPDKIND_MODE = 0,
    UPDKIND_UNSET = 1,
    UPDKIND_ERROR = 2,
    UPDKIND_RECORD = 3,
    UPDKIND_ONLINE = 4,
    UPDKIND_TRACKDB = 5,
    UPDKIND_CD = 6,
    UPDKIND_PLAY = 7,
    UPDKIND_LOOKUP = 8,
    UPDKIND_UNDERRUN = 9,
    UPDKIND_PLAYLISTDB = 10,
    UPDKIND_CACHE = 11,
    UPDKIND_CONFIG = 12,
    UPDKIND_SOURCE = 13,
    UPDKIND_POWER = 14,
};

// Update codes passed to PktCmdHandler::DoUpdate.
enum UpdateCode : int {
    UPD_MODE = UPDKIND_MODE,                   // (mode 0-3, id, position in seconds)
    UPD_UNSET = UPDKIND_UNSET,                 // ()
    UPD_ERROR = UPDKIND_ERROR,                 // (0, 0, number 0-255)
    UPD_RECORD = UPDKIND_RECORD,               // (-1 for OK or the error number, drive, track)
    UPD_ONLINE = UPDKIND_ONLINE,               // (state 0-4, user count, try number)
    UPD_TRACKDB = UPDKIND_TRACKDB,             // (type, media id, track id, ITEM texts 1-3)
    UPD_CD_TRAY = UPDKIND_CD,                  // (0 OPEN or 1 CLOSE, drive)
    UPD_PLAY_FLAG = UPDKIND_PLAY,              // (0, RANDOM on, REPEAT on)
    UPD_LOOKUP = UPDKIND_LOOKUP,               // (state 0-2)
    UPD_UNDERRUN = UPDKIND_UNDERRUN,           // ()
    UPD_PLAYLISTDB = UPDKIND_PLAYLISTDB,       // ()
    UPD_CACHE = UPDKIND_CACHE,                 // (list index 0-4)
    UPD_CONFIG = UPDKIND_CONFIG,               // (0, 0, 0, CONFIG text, ITEM text, HAS text)
    UPD_SOURCE = UPDKIND_SOURCE,               // (source, id, 0, information text, MEDIA/SPLIST tag or null)
    UPD_POWER = UPDKIND_POWER,                 // (mode 0-5)
    UPD_CD_MEDIA = UPDKIND_CD + 256 * 1,       // (0, drive)
    UPD_PLAY_LEVELS = UPDKIND_PLAY + 256 * 1,  // (balance, level, 1 MUTE ON + 2 FIXED YES)
    UPD_LOOKUP_SERVICE = UPDKIND_LOOKUP + 256 * 1,  // (service state, id, online id, EVENT text)
    UPD_CD_RECORD = UPDKIND_CD + 256 * 2,           // (0 NONE or 1 report, drive)
    UPD_CD_NONE = UPDKIND_CD + 256 * 3,             // (0, drive)
    UPD_CD_TYPE = UPDKIND_CD + 256 * 4,  // (type 0-1, drive, media id, first CAN, first USER, INFO)
};
