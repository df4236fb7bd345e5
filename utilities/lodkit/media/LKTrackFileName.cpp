/*
 * Makes and tests the track file names that the importer and a Clone's clean-up share.
 */
#include "media/LKTrackFileName.h"

#include <cstdio>

#include "media/CFileMedia.h"

std::string LKTrackFilePrefix(int index) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d_", index);
    return prefix;
}

bool LKIsTrackFileName(const std::string& name) {
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    // For example, "07_a.mp3" has two digits and then '_', but "7_a" has only one digit.
    return digits >= 2 && digits < name.size() && name[digits] == '_' && CFileMedia::IsSanitised(name);
}
