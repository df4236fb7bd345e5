// Failure results that the library makes itself, for replies it cannot read and
// requests it cannot send. Their error numbers lie above the two hexadecimal
// digits of a server's error number, so they never collide with one, and are never
// 0, which callers take as success. Plain functions, usable from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "GWCmdResult.h"

enum RcLocalErrorNum : int {
    RCERR_UNREADABLE_PAGE = 0x100,   // a list page could not be read
    RCERR_NOTHING_SENT = 0x101,      // a request could not be formed, so nothing was sent
    RCERR_UNREADABLE_REPLY = 0x102,  // an OK reply did not have the shape its request asks for
};

// An ERROR result naming the list and the position of the page that could not be read.
GWCmdResult unreadablePageResult(const std::string& list, uint32_t from);
// An ERROR result naming the request whose OK reply could not be read.
GWCmdResult unreadableReplyResult(const std::string& request);
// An ERROR result for a request that sent nothing.
GWCmdResult nothingSentResult(const std::string& what);
