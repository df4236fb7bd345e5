// Arbitrary command lines: the input's lines are the arguments. Every option query must stay
// inside the line and every value must be a part of it; an unknown option is one of the arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "program/CLKOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args = {"lodkit"};
    std::size_t start = 0;
    for (std::size_t end; (end = input.find('\n', start)) != std::string::npos; start = end + 1) {
        args.push_back(input.substr(start, end - start));
    }
    args.push_back(input.substr(start));
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());

    CLKOptions options;
    options.Build(static_cast<int>(argv.size()), argv.data());
    std::string value;
    for (const char* name : LKOption::kAll) {
        if (options.FindOption(name, value) && options.GetLine().find(value) == std::string::npos)
            std::abort();
    }
    std::vector<std::string> list;
    options.GetDestinations(list);
    options.GetBackupDrives(list);
    for (const auto& word : list) {
        if (word.empty() || word.find(' ') != std::string::npos) std::abort();
    }
    // An unknown option is one of the arguments, as given, and begins with "-".
    std::string unknown;
    if (options.FindUnknownOption(unknown)) {
        bool found = false;
        for (std::size_t i = 1; i < argv.size(); ++i) found = found || unknown == argv[i];  // to a NUL
        if (!found || unknown.empty() || unknown[0] != '-') std::abort();
    }
    return 0;
}
