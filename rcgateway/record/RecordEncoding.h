// RecordEncoding: one compression encoding a server offers for recording and playback (id, usage
// bits, type, bit rate, sample bits, channels, frequency, rate mode, channel mode, hint), read from
// a STATUS COMPR ID reply, with its text form; and ParseIdList, the reader of the comma-separated id
// lists in the server's encoding settings. Plain values and stateless functions.
#pragma once

#include <string>
#include <vector>

class Packet;

struct RecordEncoding {
    // Usage bits of rptype.
    enum : int { PLAYOUT = 1, RECORD = 2 };
    // Rate modes and channel modes.
    enum : int { MODE_UNDEFINED = 0, MODE_CBR = 1, MODE_VBR = 2 };
    enum : int { CHANMODE_UNDEFINED = 0, CHANMODE_STEREO = 1 };

    explicit RecordEncoding(int encodingId = 0) : id(encodingId) {}

    int id;
    int rptype = 0;  // PLAYOUT and RECORD bits
    std::string type;
    int bps = 0;
    int bits = 0;
    int chans = 0;
    int freq = 0;
    int mode = MODE_UNDEFINED;
    int chanmode = CHANMODE_UNDEFINED;
    std::string hint;

    // Reads the encoding's parameters of pkt from position index on; index ends one past the last
    // parameter. Unknown tags are logged and skipped; false when there was one.
    static bool PktRecordEncoding(RecordEncoding& encoding, Packet& pkt, int& index);
    // "CBR" 1, "VBR" 2, anything else 0; and back, "Undefined" for anything else.
    static int ModeFromText(const std::string& text);
    static std::string ModeToText(int mode);
    // "Stereo" 1, anything else 0; and back, "Undefined" for anything else.
    static int ChanModeFromText(const std::string& text);
    static std::string ChanModeToText(int chanmode);

    // " rptype [PLAYOUT ][RECORD ]<COMPR><ID>id<TYPE>type<BPS>..<BITS>..<CHANS>..<FREQ>..<MODE>..
    // <CHANMODE>..<HINT>hint".
    std::string toString() const;
};

// Splits text at every ',' and appends each id read as atoi reads it: nothing between two commas
// gives 0; a trailing comma adds nothing; an empty text gives no ids.
void ParseIdList(std::vector<int>& ids, const std::string& text);
