// GWCmdResult: the outcome of one remote-control command: code 0 OK, 1 WARNING, 2 ERROR, the
// acknowledgement's error number and the server's whole message text (its two leading hex digits
// included). A plain value.
#pragma once

#include <iosfwd>
#include <string>

struct GWCmdResult {
    enum : int { OK = 0, WARNING = 1, ERROR = 2 };

    int code = OK;        // 0 OK, 1 WARNING, 2 ERROR
    int num = 0;          // the acknowledgement's error number; 0 for OK
    std::string message;  // the acknowledgement's MESSAGE value for ERROR and WARNING; empty for OK

    GWCmdResult() = default;
    GWCmdResult(int c, int n, const std::string& m) : code(c), num(n), message(m) {}

    // "<OK>" for code 0, else "<WARNING> %i %s" or "<ERROR> %i %s" with num and the whole message.
    std::string toString() const;
};

std::ostream& operator<<(std::ostream& os, const GWCmdResult& r);
