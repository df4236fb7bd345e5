/*
 * Reads the words of STATUS CD replies and CD TYPE updates into DriveContents fields. Each reader
 * compares the text against fixed words and falls back to a catch-all value, so unknown or empty
 * text never fails. readParam sends one tag to the matching reader or field and ignores all other
 * tags.
 */
#include "DriveContents.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

namespace {
// Value words of STATUS CD replies and CD TYPE updates.
constexpr const char* kAudio = "AUDIO";
constexpr const char* kPlaying = "PLAYING";
constexpr const char* kStopped = "STOPPED";
constexpr const char* kRecording = "RECORDING";
}  // namespace

int DriveContents::typeFromText(const std::string& text) {
    if (text == kw_NONE) return CD_NONE;
    if (text == kAudio) return CD_AUDIO;
    return CD_OTHER;
}

GWDest DriveContents::userFromText(const std::string& text) {
    if (text == kw_TRACKDB) return GWDest(GWDest::Server, 0);
    // Only the first character is checked, so a bare "Z" passes an empty text to rcAtoi.
    if (!text.empty() && text[0] == 'Z') {
        const int64_t index = int64_t{rcAtoi(text.substr(1))} - 1;  // Z1 is zone 0; Z-2147483648 stays an int
        // Subtracting 1 can only lower the value, so only the low end needs a clamp. With it, the
        // cast back to int keeps the value: "Z5" gives zone 4.
        return GWDest(GWDest::Playout, static_cast<int>(std::max<int64_t>(index, INT_MIN)));
    }
    return GWDest(GWDest::Unset, 0);
}

int DriveContents::driveStateFromText(const std::string& text) {
    if (text == kPlaying) return CD_PLAYING;
    if (text == kStopped) return CD_STOPPED;
    if (text == kRecording) return CD_RECORDING;
    return CD_IDLE;
}

void DriveContents::readParam(const std::string& tag, const std::string& value) {
    if (tag == kw_ID) {
        mediaId = rcAtoU32(value);
    } else if (tag == kw_USER) {
        user = userFromText(value);
    } else if (tag == kw_INFO) {
        driveState = driveStateFromText(value);
    }
}
