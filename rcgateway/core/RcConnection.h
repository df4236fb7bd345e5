// RcConnection: the library's view of one remote-control connection. It owns no socket: the embedder
// derives its transport from it, reads and passes the bytes to ReceiveChars, and sends through send.
// ReceiveChars cuts the byte stream into packets, decodes each and offers it to every registered
// handler. Handlers are not owned and must be removed before they are destroyed.
// Threads: no lock. ReceiveChars and every handler call run on the thread that reads the transport;
// handlers are added and removed while that thread is not running.
#pragma once

#include <string>
#include <vector>

class PktCmdHandler;

class RcConnection {
  public:
    RcConnection() = default;
    RcConnection(const RcConnection&) = delete;
    RcConnection& operator=(const RcConnection&) = delete;
    virtual ~RcConnection();

    // Reads what the transport has and passes it to ReceiveChars; returns the transport's read result.
    virtual int sockReadable() = 0;
    // The transport's descriptor; -1 when there is none.
    virtual int getHandle();
    // Closes the transport; false when there is nothing to close.
    virtual bool close();
    // Sends one whole encoded packet; true when all of it went out.
    virtual bool send(const std::string& packetText) = 0;

    // Registers handler once, at the end of the list. *handler must outlive its registration.
    void AddPktHandler(PktCmdHandler* handler);
    // Removes handler; false when it was not registered.
    bool RemovePktHandler(PktCmdHandler* handler);
    // Feeds count received bytes; nothing happens when count is 0 or negative.
    void ReceiveChars(const char* data, int count);
    // Drops the packet being collected, so the next byte is read as the start of a new stream (a
    // new connection's). Only while no thread feeds bytes.
    void ResetReceive();

    // Longest packet received, CR LF included.
    static constexpr unsigned kMaxPacket = 1029;

  private:
    enum RxState { kWaitStart = 0, kInPacket = 1, kAfterCr = 2 };

    void PacketComplete();

    std::vector<PktCmdHandler*> handlers_;  // registration order; not owned
    int rxState_ = kWaitStart;              // RxState
    char rxBuf_[1064];                      // the packet being collected, NUL-terminated when complete
    unsigned rxLen_ = 0;                    // bytes collected so far
};
