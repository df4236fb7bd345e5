// OnlineStatus: what a server reports about its connection to the online service: the session id,
// the connection try's number of the total tries, a status text and an info text. A plain value.
#pragma once

#include <iosfwd>
#include <string>

struct OnlineStatus {
    std::string session_id;
    int try_num = -1;
    int try_total = -1;
    std::string status;
    std::string info;
};

// "session_id <id> TRY NUM <n> TOTAL <n> STATUS <text> INFO <text>".
std::ostream& operator<<(std::ostream& os, const OnlineStatus& s);
