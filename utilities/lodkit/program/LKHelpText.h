// The program's help text (its text resource 102), compiled in.
#pragma once

#include <string>

// A copy of the help text, byte for byte, with "\r\n" line ends.
std::string LoadHelpText();
