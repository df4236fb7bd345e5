// How a simulated server listens and answers; a plain value given to SimServer.
#pragma once

#include <cstdint>
#include <string>

namespace orvosim {

struct SimOptions {
    std::string address = "127.0.0.2";  // IPv4 address both ports listen on
    uint16_t rcPort = 6789;             // remote control
    uint16_t pmPort = 6732;             // player messages
    bool listenRc = true;               // false: nothing listens, connections are refused
    bool listenPm = true;
    uint32_t chunkSize = 65536;  // bytes per FileData chunk of a download, 1 to 1 MiB + 1
    int checksumBytes = 2;       // checksum bytes of every reply packet, 0 to 2
    uint32_t errorNumber = 5;    // number of a faulted ERROR acknowledgement and ErrorReply
    std::string errorText = "Simulated failure";
    bool answerPings = false;  // answer discovery pings on the interface of `address`
    std::string hostName;      // the name a ping answer carries; empty: this machine's host name
};

}  // namespace orvosim
