// The scratch files of the fuzz targets that go through the file system: one per name and process,
// under $TMPDIR (or /tmp), and a whole file's bytes.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzfiles {

// The path of this process's scratch file `name`.
inline std::string PathFor(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/lodkit-fuzz-" +
           std::to_string(getpid()) + name;
}

// The bytes of the file at path; empty when it cannot be read.
inline std::string Contents(const std::string& path) {
    std::string text;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return text;
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, got);
    std::fclose(in);
    return text;
}

}  // namespace fuzzfiles
