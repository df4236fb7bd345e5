// The caller's hook into a file transfer: how many progress steps a file is cut into, how long each
// wait on the socket may take, and onEvent, called after each step (event true) and on each wait that
// timed out (event false); its result says whether to go on. aborted is asked during every wait of a
// transfer, so a stalled one ends soon after an abort instead of at its time-out.
// Owned by the caller and borrowed by the transfer; called on the transferring thread.
#pragma once

#include <cstdint>

namespace orvo {

class FileObject;

class TransferController {
  public:
    // REQUIRES: steps >= 1.
    explicit TransferController(uint32_t steps = 10, uint32_t pollTimeoutMs = 30000)
        : steps(steps), pollTimeoutMs(pollTimeoutMs) {}
    virtual ~TransferController();

    // `first` is true until one call has returned true. The base goes on after a step and stops at
    // the first time-out.
    virtual bool onEvent(bool event, FileObject* file, bool first);
    // Whether the transfer should end now, whatever it waits for. The base never aborts.
    virtual bool aborted();

    uint32_t steps;          // progress steps per file; the file size divided by it gives the chunk size
    uint32_t pollTimeoutMs;  // limit of each wait on the socket
};

// The library's default controller: 10 steps, 30000 ms.
extern TransferController defaultTransferController;

}  // namespace orvo
