// CGatewaySocket: the TCP transport of one remote-control connection, the RcConnection through
// which the library reads and sends. Owns its descriptor.
// Closing takes two steps, so that a descriptor is never closed (and its number reused) under a live
// reader: Shutdown wakes a read or send blocked in the socket; close releases the descriptor once
// the receive thread has been joined.
// Threads: Connect, Shutdown and close run on the main thread; sockReadable on the receive thread;
// send on either, one whole packet at a time under the send lock, so packets never interleave.
// Its link (CConnectionLink) opens a new generation with every connect and is lost once a read sees
// the end of the stream or fails, a send fails, or the socket is shut down; the waits of every owner
// attached to the connection follow it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "RcConnection.h"
#include "connection/CConnectionLink.h"

class CAbortToken;
class Gateway;

class CGatewaySocket : public RcConnection {
  public:
    // The most bytes one read takes from the socket.
    static constexpr int kReadSize = 300;

    CGatewaySocket() = default;
    // Closes the socket (as close) before the RcConnection part goes.
    ~CGatewaySocket() override;
    CGatewaySocket(const CGatewaySocket&) = delete;
    CGatewaySocket& operator=(const CGatewaySocket&) = delete;

    // The link of the connection behind gateway (a CGatewaySocket attached to its CmdGateway); null
    // without one.
    static CConnectionLink* LinkOf(const Gateway* gateway);

    // Opens the TCP connection to host (dotted IPv4, or a name looked up) and port, with a new link
    // generation and the packet framing reset, waiting at most CLKSettings::requestWaitMs for the
    // server to accept it. Throws CGatewaySocketException 2 (after closing it) when a socket is
    // already open, 1 with the system text when the socket, the lookup or the connect fails (a
    // connect not accepted in time: "Connection timed out", which loses the server for good),
    // CTransactionException 4 when the abort token says so during the wait (the link then
    // abandoned); the descriptor then stays held until close.
    void Connect(const std::string& host, std::uint16_t port);
    // Asked while Connect waits; null: none. Main thread; *token must outlive the lending.
    void SetAbortToken(const CAbortToken* token) { abort_ = token; }
    // One read of at most kReadSize bytes, fed to ReceiveChars; 0 without reading when no socket is
    // open or it has been shut down; otherwise the read's count, 0 when the server closed, -1 on an
    // error.
    int sockReadable() override;
    // The descriptor; -1 when none is held.
    int getHandle() override { return fd_; }
    // Sends the whole packet (retrying interrupted and partial sends); false when no socket is open,
    // it has been shut down, or the send failed.
    bool send(const std::string& packetText) override;
    // Shuts the connection down in both directions, so that a blocked read or send returns at once.
    // The descriptor stays held until close.
    void Shutdown();
    // Releases the descriptor with SO_LINGER 0 (the connection is reset); true in every case, also
    // when nothing is open. REQUIRES: no other thread reads or sends on it (Shutdown, then join).
    bool close() override;
    // The server's IPv4 address as connected, host byte order; 0 before a connect succeeded.
    std::uint32_t GetPeerAddress() const;
    CConnectionLink& Link() { return link_; }
    const CConnectionLink& Link() const { return link_; }

  private:
    // Resolves host into *address (network byte order): 0, or a getaddrinfo error.
    static int Resolve_(const std::string& host, std::uint32_t* address);
    // Connects fd_ to address:port within the time-out; false with errno set (ETIMEDOUT when it ran
    // out, ECANCELED when the abort token said so).
    bool ConnectTo_(std::uint32_t address, std::uint16_t port);
    // Waits for the outcome of fd_'s connect: 0, or the error number.
    int AwaitConnect_();

    std::atomic<int> fd_{-1};             // the socket; -1 when none is held
    std::atomic<bool> shut_{false};       // Shutdown since the socket was opened
    std::uint32_t peerAddress_ = 0;       // network byte order; 0 until a connect succeeds
    std::mutex sendLock_;                 // one packet on the wire at a time
    CConnectionLink link_;                // the waits' view of this connection
    const CAbortToken* abort_ = nullptr;  // asked while a connect waits; not owned
};
