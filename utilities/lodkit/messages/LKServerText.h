// A text a server gave, as a message shows it: every control byte, line ends and tabs included, written
// as "\xNN" (CR LF as "\x0D\x0A"), so that a name or number from a server can neither start a line of
// its own (a forged summary) nor reach a terminal as an escape sequence. For messages only: the text
// itself stays as the server gave it. No state; any thread.
#pragma once

#include <string>

std::string LKServerText(const std::string& text);
