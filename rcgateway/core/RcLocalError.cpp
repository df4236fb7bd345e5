/*
 * Builds the library's own error results. For example, unreadablePageResult("TRACKS", 40) carries
 * the text "unreadable TRACKS reply for the page from 40".
 */
#include "RcLocalError.h"

GWCmdResult unreadablePageResult(const std::string& list, uint32_t from) {
    return GWCmdResult(2, RCERR_UNREADABLE_PAGE,
                       "unreadable " + list + " reply for the page from " + std::to_string(from));
}

GWCmdResult unreadableReplyResult(const std::string& request) {
    return GWCmdResult(2, RCERR_UNREADABLE_REPLY, "unreadable " + request + " reply");
}

GWCmdResult nothingSentResult(const std::string& what) {
    return GWCmdResult(2, RCERR_NOTHING_SENT, what + " - nothing sent");
}
