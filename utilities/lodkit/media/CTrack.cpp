#include "media/CTrack.h"

#include "FileSystem.h"
#include "ShellPath.h"
#include "media/LKDisplayName.h"
#include "media/LKTrackFileName.h"

namespace {

// The WAV type; every other type is stored as MP3.
constexpr int kTypeWav = 4;
// The type of the lowest bytes per second.
constexpr int kTypeLowestRate = 1;

}  // namespace

std::string CTrack::GetDisplayName() const {
    return LKDisplayName(Name);
}

uint64_t CTrack::BytesPerSecond(int type) {
    switch (type) {
        case 1:
            return 16000;
        case 2:
            return 20000;
        case 3:
            return 24000;
        case 5:
        case 6:
            return 40000;
        case 7:
            return 23000;
        default:
            return 176400;  // type 4 and every unknown type
    }
}

bool CTrack::HasPossibleLength() const {
    return Length >= 0 && static_cast<uint64_t>(Length) * BytesPerSecond(kTypeLowestRate) <= kMaxFileBytes;
}

const char* CTrack::Extension(int type) {
    return type == kTypeWav ? ".wav" : ".mp3";
}

uint64_t CTrack::EstimateSize(bool rethrow) {
    uint64_t size = 0;
    if (rethrow) {
        size = Media.GetSize();
    } else {
        Media.SizeIfKnown(&size);  // 0 when unknown: estimated below, as for a file not made yet
    }
    if (size != 0) return size;
    // 64 bits: a long WAV track overflows a 32-bit product (176400 x 12175 s > 2^31).
    return Length > 0 ? static_cast<uint64_t>(Length) * BytesPerSecond(Type) : 0;
}

uint64_t CTrack::EstimateSizeOrZero() {
    try {
        return EstimateSize(true);
    } catch (...) {
        return 0;
    }
}

void CTrack::MakeMediaPath(const std::string& base, const std::string& albumFolder, int index) {
    // The name is one LKIsTrackFileName keeps: the clean-up of a Clone's folder removes by it.
    Media.BuildPath(base, albumFolder, LKTrackFilePrefix(index) + Name, Extension(Type), index == 1);
    // A name that ends in the encrypted files' extension would make the file its own encryption's
    // target: it gets the type's extension after it all the same.
    if (platform::PathNamesEqual(platform::PathFindExtension(Media.GetFileName()), kEncryptedExtension))
        Media.SetFileName(Media.GetFileName() + Extension(Type));
}
