// Moves one file over a player-message connection as a run of FileData chunks. The base sizes the
// chunks from the controller's steps, opens the local file (or takes one already open) and runs the
// loop: move one chunk (doData), waiting on the socket only when nothing could move, and after every
// step of chunks ask the controller whether to go on. Every wait asks the controller whether the
// transfer was aborted at least every kAbortPollMs. A sender builds its chunks a batch at a time (up
// to kBatchBytes of the file, read with one readv) and sends a batch whole once its last chunk is
// counted, so a stop within a batch leaves its chunks unsent; a file of more than one batch holds
// its chunks back (TCP_CORK) until the last one has gone or the transfer ends. A receiver reads
// through a buffer, never past the bytes the transfer still owes, and reads each chunk (header,
// length and body) against one deadline, the socket's time-out from its first byte, so a peer that
// trickles a chunk cannot hold it without end. The file is read and written through its descriptor
// only.
// SendFileObject and ReceiveFileObject give the two directions. Lives on the caller's stack for one
// file; borrows the controller and the socket. Runs on the calling thread; no lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <ext/stdio_filebuf.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Poll.h"

struct iovec;

namespace orvo {

class Socket;
class TransferController;

class FileObject {
  public:
    // The errorText of a transfer whose controller stopped it at a time-out.
    static constexpr const char* kTimedOutText = "Transfer timed out";

    // Never throws: a file that cannot be opened leaves `ready` false with `errorText` set. A null
    // controller means defaultTransferController.
    FileObject(const char* path, uint32_t size, TransferController* controller, bool isSender);
    // Moves the file open on fd (for reading when sending, for writing when receiving), which it
    // takes over and closes; path only names the file. fd may be -1 for a size of 0 only.
    FileObject(int fd, const char* path, uint32_t size, TransferController* controller, bool isSender);
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;
    virtual ~FileObject();

    // Moves one chunk (or the closing acknowledgement); true when the transfer is finished.
    virtual bool doData() = 0;

    // REQUIRES: ready. Runs the transfer on `socket`; afterwards `ready` is true when every byte moved
    // and the acknowledgement went through, false when the controller stopped it. Socket, protocol
    // and local file failures pass out as exceptions.
    void transfer(Socket& socket);

    // Creates or empties `path` (mode 0600), creating missing folders on the way ('/' separated);
    // the descriptor open for reading and writing, which the caller closes. Throws DebugException
    // "open" with the system error.
    static int createFile(const char* path);

    uint32_t bytesLeft;      // bytes still to move
    uint32_t chunksPerStep;  // chunks between two onEvent(true) calls
    uint32_t chunkSize;      // bytes per chunk, at most kMaxChunkSize
    uint32_t fileSize;       // the file's size, fixed
    bool ready;              // file open (or none needed); cleared when the transfer is stopped
    bool ackEnabled;         // the receiver ends with AckMessage and the sender waits for it
    std::string errorText;   // why the object is not ready

  protected:
    void setWanted(short events) { wanted_ = events; }
    Socket& socket() { return *socket_; }
    // Stops the transfer at a message boundary: the chunks counted and held back go first, then an
    // AbortMessage, and ready is cleared.
    void stop();
    // Sends the chunks counted as moved that are still held back; a sender's.
    virtual void sendHeld() {}

    TransferController* controller_;                        // borrowed
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> file_;  // the local file; null when none is open
    std::ostream output_{nullptr};                          // the receiving side's file, through file_
    std::string path_;                                      // the local file's path
    bool stalled_ = false;  // set by doData when nothing could move: wait, then call it again

  private:
    // The fields, before the chunks are sized and the file is opened.
    FileObject(const char* path, uint32_t size, TransferController* controller);
    // Whether the transfer can start; sizes the chunks.
    bool prepare(uint32_t size, bool isSender);
    void sizeChunks(uint32_t size);
    void open(bool isSender);
    // Reads or writes through fd from now on; ready.
    void adopt(int fd, bool isSender);
    void doAction();

    short wanted_ = 0;          // the event each wait is for (kPollReadable, kPollWritable)
    Socket* socket_ = nullptr;  // borrowed during transfer()
    bool isSender_ = false;
};

class SendFileObject : public FileObject {
  public:
    SendFileObject(const char* path, uint32_t size, TransferController* controller)
        : FileObject(path, size, controller, true) {}
    SendFileObject(const std::string& path, uint32_t size, TransferController* controller)
        : FileObject(path.c_str(), size, controller, true) {}
    // Sends size bytes of the file open for reading on fd, which it takes over.
    SendFileObject(int fd, const std::string& path, uint32_t size, TransferController* controller)
        : FileObject(fd, path.c_str(), size, controller, true) {}

    bool doData() override;

    // The most bytes of the file one batch of chunks carries (at least one chunk), and the most
    // chunks in a batch.
    static constexpr uint32_t kBatchBytes = 1 << 20;
    static constexpr uint32_t kMaxBatchChunks = 256;

  protected:
    void sendHeld() override;

  private:
    // The chunks of up to kBatchBytes of the file, built in one buffer in sending order, each its
    // head (header and length) and its bytes. They are counted as moved one at a time, the first
    // ones first, and go out only as far as they are counted.
    // Invariant: counted <= ready <= chunks; sent <= countedEnd() <= size; waiting only when
    // counted == chunks.
    struct Batch {
        std::vector<char> buffer;  // the chunks, kept from batch to batch
        uint32_t chunks = 0;       // chunks built into buffer
        uint32_t ready = 0;        // of them, those whose bytes the file gave whole (the first ones)
        uint32_t counted = 0;      // of them, those counted as moved (the first ones)
        size_t stride = 0;         // bytes of a chunk with its head (the last may be shorter)
        size_t size = 0;           // bytes of the chunks built
        size_t sent = 0;           // of them, those sent (the first ones)
        bool waiting = false;      // every chunk counted, the batch not yet sent whole

        // Where the chunks counted so far end in buffer.
        size_t countedEnd() const;
        bool holds() const;  // the invariant
    };

    void buildBatch();
    // Fills parts[0, count) from the file in order; how many of them it filled whole.
    uint32_t readInto(iovec* parts, uint32_t count);

    Batch batch_;
    bool ackAwaited_ = false;  // the wait for the acknowledgement has been done
};

class FileMessage;

class ReceiveFileObject : public FileObject {
  public:
    // Receives the file the message announces, under its name. For a size of 0 no file is created.
    ReceiveFileObject(const FileMessage& message, TransferController* controller);
    ReceiveFileObject(const char* path, uint32_t size, TransferController* controller)
        : FileObject(path, size, controller, false) {}
    // Receives size bytes into the file open for writing on fd, which it takes over.
    ReceiveFileObject(int fd, const std::string& path, uint32_t size, TransferController* controller)
        : FileObject(fd, path.c_str(), size, controller, false) {}

    bool doData() override;

  private:
    using Deadline = std::chrono::steady_clock::time_point;

    size_t buffered() const { return end_ - begin_; }
    // Reads more of the stream behind the buffered bytes, never past `owed` bytes from the first
    // unparsed one; with a deadline waits until it as a read would, else takes only what has
    // arrived. The count.
    size_t fill(uint64_t owed, const Deadline* deadline);
    // Waits until `count` bytes are buffered, at most until deadline.
    void need(size_t count, uint64_t owed, Deadline deadline);
    std::unique_ptr<char[]> readAhead_;  // made at the first read
    size_t capacity_ = 0;                // of readAhead_
    size_t begin_ = 0;                   // readAhead_[begin_, end_) is read and not parsed yet
    size_t end_ = 0;
};

}  // namespace orvo
