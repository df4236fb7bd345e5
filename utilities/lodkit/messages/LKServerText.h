// Control bytes of a text shown as codes for messages: each written as "\xNN" (ESC as "\x1B"), so that
// no text reaches a terminal as an escape sequence or moves to the start of a line to overwrite it.
// The text itself stays as it was given. No state; any thread.
#pragma once

#include <string>

// text with every control byte and DEL as "\xNN"; with keepLineEnds the line end "\r\n" and the tab
// are kept as they are (the program's own message layout).
std::string LKControlCodes(const std::string& text, bool keepLineEnds);

// A text a server gave, as a message shows it: line ends and tabs too (CR LF as "\x0D\x0A"), so that a
// name or number from a server cannot start a line of its own (a forged summary).
inline std::string LKServerText(const std::string& text) {
    return LKControlCodes(text, false);
}
