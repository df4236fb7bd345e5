// A server's identity as discovery reports it or the application builds it: address text, host name
// and IPv4 address (host byte order). Only the address is used to connect. A value type; copy it
// rather than share it between threads.
#pragma once

#include <cstdint>
#include <string>

namespace orvo {

struct ServerInfo {
    std::string addressText;  // dotted text; empty when the application builds the record
    std::string name;         // host name from discovery; empty when the application builds the record
    uint32_t address = 0;     // IPv4 address, host byte order
};

}  // namespace orvo
