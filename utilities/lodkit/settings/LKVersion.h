// This program's version (major, minor, release, build), shown in the log banner.
#pragma once

struct LKVersion {
    static constexpr int kMajor = 2;
    static constexpr int kMinor = 0;
    static constexpr int kRelease = 1;
    static constexpr int kBuild = 5;
};
