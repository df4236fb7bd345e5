// The enumerations of the remote-control library's state and their output-stream printers, used in
// log lines and through toString (RcText.h). A printer writes nothing for a value it does not know,
// except TrackDBUpdateType and TrackDBItems, which write "unknown_enum_value".
// The name/value tables behind four of them live in RcEnumNames (EnumNames.h). Stateless; any thread.
#pragma once

#include <iosfwd>
#include <string>

enum PowerMode : int {
    PM_RUN = 1,
    PM_STANDBY = 2,
    PM_UNKNOWN = 3,
    PM_SLEEP = 4,
    PM_UPGRADE = 5,
    PM_RESTART = 6,
    PM_SHUTDOWN = 7,
    PM_DROWSY = 8,
};
enum LQState : int { LQ_done = 0, LQ_queue = 1, LQ_active = 2 };
enum OnlineState : int {
    RCGW_ONLINE_UNKNOWN = 1,
    RCGW_ONLINE_YES = 2,
    RCGW_ONLINE_NO = 3,
    RCGW_ONLINE_CONNECTING = 4,
    RCGW_ONLINE_DISCONNECTING = 5,
};
enum PlayState : int {
    PRS_Unset = 1,
    PRS_Stopped = 2,
    PRS_Going = 3,
    PRS_Paused = 4,
    PRS_StoppedAtEnd = 5,
};
enum RewindMode : int { RCGW_NO_REWIND = 0, RCGW_REWIND_ON_PLAY = 1, RCGW_REWIND_IMMED = 2 };
enum CDMediaType : int { CD_NONE = 0, CD_AUDIO = 1, CD_OTHER = 2, CD_PENDING = 3 };
enum CDDriveState : int { CD_IDLE = 0, CD_PLAYING = 1, CD_STOPPED = 2, CD_RECORDING = 3 };
enum BCIState : int { BCI_Ready = 0, BCI_NeedSynch = 1, BCI_Pending = 2 };
enum BCIResult : int { BCI_OK = 0, BCI_NotFound = 1, BCI_Error = 2, BCI_ListFull = 3 };
enum BCIOp : int {
    BCI_FWD = 1,
    BCI_BWD = 2,
    BCI_SETFIRST = 3,
    BCI_SETLAST = 4,
    BCI_NEXTLETTER = 5,
    BCI_PREVLETTER = 6,
    BCI_JUMPNUM = 7,
    BCI_JUMPCHAR = 8,
    BCI_RESYNCH = 9,
    BCI_PLAY = 10,
    BCI_DELETE = 11,
};
enum BCIMatch : int { BCI_MATCHEXACT = 0, BCI_MATCHNEXT = 1, BCI_MATCHPREV = 2 };
// The kind of a browse list and of its entries; a bit value, so kinds combine into masks.
enum ListType : int {
    LT_UNKNOWN = 0,
    LT_MEDIA = 1,
    LT_ARTIST = 2,
    LT_GENRE = 4,
    LT_PLAYLIST = 8,
    LT_ARTISTMEDIA = 16,
    LT_GENREMEDIA = 32,
    LT_ALBUMTRACKS = 64,
    LT_PLTRACKS = 128,
    LT_PRESET = 256,
};
enum TrackDBUpdateType : int {
    TDBU_MEDIA = 0,
    TDBU_RECORD = 1,
    TDBU_LOOKUP = 2,
    TDBU_DELETE = 3,
    TDBU_ALTER = 4,
    TDBU_RESET = 5,
};
// A mask of changed item kinds.
enum TrackDBItems : int { TDBI_Audio = 1, TDBI_Text = 2, TDBI_CoverArt = 4, TDBI_Any = 7 };
enum ValueChange : int { VC_NoChange = 0, VC_SetToVal = 1, VC_ChangeRel = 2 };
enum media_src_type : int { MST_NONE = 0, MST_TRACKDB = 1, MST_CD = 2 };
enum SelectListKinds : int { SLK_NONE = 0, SLK_SPLIST = 1, SLK_MEDIA = 2, SLK_DPLIST = 3, SLK_PRESET = 4 };
// How a SELECT request picks its item.
enum SelectBy : int { SB_ID = 1, SB_NUM = 2, SB_SKIP = 3 };

std::ostream& operator<<(std::ostream& os, PowerMode v);
std::ostream& operator<<(std::ostream& os, LQState v);
std::ostream& operator<<(std::ostream& os, OnlineState v);
std::ostream& operator<<(std::ostream& os, PlayState v);
std::ostream& operator<<(std::ostream& os, RewindMode v);
std::ostream& operator<<(std::ostream& os, CDMediaType v);
std::ostream& operator<<(std::ostream& os, CDDriveState v);
std::ostream& operator<<(std::ostream& os, BCIState v);
std::ostream& operator<<(std::ostream& os, BCIResult v);
std::ostream& operator<<(std::ostream& os, BCIOp v);
std::ostream& operator<<(std::ostream& os, BCIMatch v);
std::ostream& operator<<(std::ostream& os, ListType v);
std::ostream& operator<<(std::ostream& os, TrackDBUpdateType v);
std::ostream& operator<<(std::ostream& os, TrackDBItems v);
std::ostream& operator<<(std::ostream& os, ValueChange v);
std::ostream& operator<<(std::ostream& os, media_src_type v);
std::ostream& operator<<(std::ostream& os, SelectListKinds v);
std::ostream& operator<<(std::ostream& os, SelectBy v);

// "ID" 1, "NUM" 2, "SKIP" 3 and true; any other text returns false and leaves value unchanged.
bool parseSelectBy(const std::string& text, int& value);
// The reverse: the name of 1 to 3 and true; false (name unchanged) for any other value.
bool selectByName(int value, std::string& name);
