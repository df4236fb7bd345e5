// What a ping responder tells its embedder. Both operations do nothing by default; the responder
// calls only pingReceived, on its own thread, before it answers each ping.
#pragma once

#include <netinet/in.h>

#include <string>

namespace orvo {

class PingListener {
  public:
    virtual ~PingListener();

    // A notice in the embedder's own words; the responder never calls it.
    virtual void notify(const std::string& text);
    // A ping arrived from `requester` (its address and port); its answer goes out next.
    virtual void pingReceived(const sockaddr_in& requester);
};

}  // namespace orvo
