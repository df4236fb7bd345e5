// Checks the layout of a message that carries reasons, as the console shows it: the message on the
// first line, every reason line below it indented by one tab and holding text (not a lone full
// stop, nor the player library's bare "Error:" heading), and no line ending in a doubled full stop. Pure; any
// thread.
#pragma once

#include <gtest/gtest.h>

#include <string>

inline ::testing::AssertionResult HasReasonLayout(const std::string& text) {
    std::size_t start = 0;
    for (int line = 0;; ++line) {
        const std::size_t end = text.find("\r\n", start);
        const std::string shown = text.substr(start, end == std::string::npos ? end : end - start);
        if (line > 0 && (shown.size() < 2 || shown[0] != '\t' || shown[1] == '\t' || shown[1] == ' '))
            return ::testing::AssertionFailure() << "line " << line << " is no indented reason: " << text;
        if (shown == "\tError:") return ::testing::AssertionFailure() << "a bare library heading: " << text;
        if (shown == "\t.") return ::testing::AssertionFailure() << "a lone full stop: " << text;
        if (shown.size() >= 2 && shown.compare(shown.size() - 2, 2, "..") == 0 &&
            (shown.size() < 3 || shown[shown.size() - 3] != '.'))
            return ::testing::AssertionFailure() << "line " << line << " ends in \"..\": " << text;
        if (shown.find('\n') != std::string::npos || shown.find('\r') != std::string::npos)
            return ::testing::AssertionFailure() << "a line end that is not CR LF: " << text;
        if (end == std::string::npos) return ::testing::AssertionSuccess();
        start = end + 2;
    }
}
