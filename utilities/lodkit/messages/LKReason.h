// The one layout of a reason added to a message (why it happened: an inner error's text, the
// system's words, a server's answer): on lines of its own below the message, each indented by one
// tab, with no empty line, and a full stop after a line that ends in a word (or a closing bracket or
// quote) without one; the player library's three-line failure text ("Error:", the failing step, the
// system's text) becomes the one line "step: system text". Pure functions; any thread.
#pragma once

#include <string>

// Adds reason below text in that layout; nothing when the reason holds no text. Returns text.
std::string& LKAppendReason(std::string& text, const std::string& reason);

// text with reason added below it (LKAppendReason).
std::string LKWithReason(std::string text, const std::string& reason);

// The player library's failure text as one line "step: system text" (for a text that goes inside
// a line of another); any other text as it is.
std::string LKPlayerErrorText(const std::string& text);
