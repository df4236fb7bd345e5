// An output sink for tests: records every message and progress call, and reports an abort once
// a chosen number of progress calls has been made. Single-threaded.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "output/COutputSink.h"

class RecordingSink : public COutputSink {
  public:
    void Info(const std::string& text) override { infos.push_back(text); }
    void Warning(const std::string& text) override { warnings.push_back(text); }
    void Error(const std::string& text) override { errors.push_back(text); }
    void Progress(const std::string& label, int percent) override { progress.emplace_back(label, percent); }
    bool IsAborted() override { return abortAfter >= 0 && static_cast<int>(progress.size()) >= abortAfter; }
    void MarkUnfinished() override { unfinished = true; }

    // The percentages of the progress calls, in order.
    std::vector<int> Percents() const {
        std::vector<int> out;
        for (const auto& p : progress) out.push_back(p.second);
        return out;
    }

    std::vector<std::string> infos, warnings, errors;
    std::vector<std::pair<std::string, int>> progress;
    int abortAfter = -1;      // abort once this many progress calls were made; -1: never
    bool unfinished = false;  // whether MarkUnfinished was called
};
