// Table of every keyword, for checks over the whole set.
#include "RcKeywords.h"

namespace RcKeywords {
// The 157 entries are listed in the alphabetical order of their kw_ names. kNumKeywords must be at
// least 157 or the array does not compile, and any slots past the listed entries are null, so a
// new keyword needs both an entry here and a matching count.
const char* const AllKeywords[kNumKeywords] = {
    kw_ABORT,      kw_ABS,     kw_ACK,       kw_ACTIVE,      kw_AFTER,   kw_ALERT,    kw_ALL,
    kw_ALPHA,      kw_ALTER,   kw_ARTIST,    kw_ARTISTMEDIA, kw_AT,      kw_BALANCE,  kw_BAUD,
    kw_BITS,       kw_BPS,     kw_BROADCAST, kw_CACHE,       kw_CAN,     kw_CASE,     kw_CAT,
    kw_CATEGORIES, kw_CD,      kw_CHANMODE,  kw_CHANS,       kw_CLEAR,   kw_CLOSE,    kw_COMMIT,
    kw_COMMS,      kw_COMPR,   kw_CONFIG,    kw_COUNT,       kw_CURRENT, kw_DELETE,   kw_DESTINATION,
    kw_DETAIL,     kw_DONE,    kw_DPLIST,    kw_DRIVES,      kw_DROP,    kw_ENTRY,    kw_EOF,
    kw_ERROR,      kw_EVEN,    kw_EVENT,     kw_EVERY,       kw_FAILED,  kw_FIND,     kw_FIXED,
    kw_FLAG,       kw_FOR,     kw_FREE,      kw_FREQ,        kw_FROM,    kw_FULL,     kw_GENRE,
    kw_GENREMEDIA, kw_HAS,     kw_HINT,      kw_ID,          kw_INDEX,   kw_INFO,     kw_ITEM,
    kw_JOIN,       kw_LEFT,    kw_LEN,       kw_LEVEL,       kw_LIBRARY, kw_LIKE,     kw_LIST,
    kw_LISTENING,  kw_LOOKUP,  kw_MARKER,    kw_MATCHING,    kw_MAX,     kw_MEDIA,    kw_MESSAGE,
    kw_MODE,       kw_MSECS,   kw_MUTE,      kw_NAME,        kw_NEW,     kw_NEXT,     kw_NO,
    kw_NONE,       kw_NOT,     kw_NOW,       kw_NUM,         kw_ODD,     kw_OFF,      kw_OK,
    kw_ON,         kw_ONLINE,  kw_OPEN,      kw_ORDERED,     kw_ORIG,    kw_PARITY,   kw_PAUSE,
    kw_PING,       kw_PLAY,    kw_PLAYLIST,  kw_PLAYLISTDB,  kw_POS,     kw_POWER,    kw_PRESET,
    kw_PREV,       kw_QUEUE,   kw_RANDOM,    kw_RATIO,       kw_READ,    kw_REBOOT,   kw_RECORD,
    kw_RECYCLE,    kw_REL,     kw_RENAME,    kw_REPEAT,      kw_REPLACE, kw_RESET,    kw_RS232,
    kw_RXD,        kw_SAVE,    kw_SEARCH,    kw_SELECT,      kw_SERVICE, kw_SET,      kw_SKIP,
    kw_SOURCE,     kw_SPLIST,  kw_SPLISTDB,  kw_START,       kw_STATUS,  kw_STOP,     kw_SUPPORT,
    kw_SYSTEM,     kw_TAG,     kw_TEMPINR,   kw_TIME,        kw_TO,      kw_TOGGLE,   kw_TOTAL,
    kw_TRACK,      kw_TRACKDB, kw_TRAY,      kw_TRY,         kw_TYPE,    kw_UNDERRUN, kw_UNIQUE,
    kw_UNSET,      kw_UPDATE,  kw_URL,       kw_USER,        kw_VERSION, kw_WANT,     kw_WARNING,
    kw_WHO,        kw_WRAP,    kw_YES,
};
}  // namespace RcKeywords
