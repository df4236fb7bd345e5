// The abstract socket interface of the player-communications library: addressing, connecting,
// binding, option calls and the timed transfers the message layer relies on. Socket is the one
// implementation.
// Not synchronised: a socket is used by one thread at a time.
#pragma once

#include <cstdint>

#include "Poll.h"

namespace orvo {

class SocketBase {
  public:
    virtual ~SocketBase() = default;

    virtual uint16_t getPort() = 0;
    virtual uint32_t getAddress() = 0;
    virtual void associate(uint32_t address, uint16_t port) = 0;
    virtual void associate(const char* host, uint16_t port) = 0;
    virtual void connect() = 0;
    virtual void connect(const char* host, uint16_t port) = 0;
    virtual void bind() = 0;
    virtual void bind(uint32_t address, uint16_t port) = 0;
    virtual void bind(uint16_t port) = 0;
    virtual SocketHandle accept() = 0;
    virtual void listen(int backlog) = 0;
    virtual int close() = 0;
    virtual int ioctl(long command, uint32_t* argument) = 0;
    virtual int getsockopt(int name, char* value, int* length, int level) = 0;
    virtual int setsockopt(int name, const char* value, int length, int level) = 0;
    virtual int send(const char* data, int length, int flags) = 0;
    virtual int recv(char* data, int length, int flags) = 0;
    virtual int recvFrom(char* data, int length, int flags) = 0;
    virtual int writeAll(const char* data, int length) = 0;
    virtual int read(char* data, int length, bool waitAll) = 0;
    virtual bool setUntimed() = 0;
    virtual bool setTimed() = 0;
    virtual void setDebug(bool on) = 0;
};

}  // namespace orvo
