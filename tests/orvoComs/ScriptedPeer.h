// A scripted player-message server for tests: listens on one loopback address at port 6732, accepts
// one connection and runs its script on its own thread: send bytes, expect a message (its seq byte is
// not compared), collect an upload, pause, close. Every wait is bounded (kStepTimeoutMs). Written on
// plain POSIX sockets, independently of the library.
// Build the script, then start(); finish() joins the thread and returns the mismatches found.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "WireBytes.h"

class ScriptedPeer {
  public:
    static constexpr int kStepTimeoutMs = 5000;

    // Listens on `address` (dotted loopback text), port 6732.
    explicit ScriptedPeer(const std::string& address);
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;
    ~ScriptedPeer();

    ScriptedPeer& send(const wire::Bytes& bytes);
    // Reads a message of the same length and compares all but its first (seq) byte.
    ScriptedPeer& expect(const wire::Bytes& message);
    // Reads FileData chunks until `total` bytes arrived; appends data and chunk lengths.
    ScriptedPeer& collectUpload(size_t total, wire::Bytes* data, std::vector<uint32_t>* lengths = nullptr);
    // Reads exactly `count` bytes into *out.
    ScriptedPeer& read(size_t count, wire::Bytes* out);
    ScriptedPeer& pause(int ms);
    ScriptedPeer& closeConnection();
    // Waits until the client has closed its end (reads and drops anything else).
    ScriptedPeer& expectClosed();

    void start();
    // Joins the thread; the mismatches found, empty when the script ran as written.
    std::vector<std::string> finish();

    // The listening address in host byte order.
    uint32_t address() const { return address_; }

  private:
    bool readExact(char* data, size_t count);
    void run();

    uint32_t address_;
    int listener_ = -1;
    int connection_ = -1;
    std::vector<std::function<void()>> steps_;
    std::vector<std::string> errors_;
    std::thread thread_;
};
