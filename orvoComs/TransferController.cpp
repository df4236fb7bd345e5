/*
 * The base controller goes on after each step, stops at a time-out and never aborts.
 */
#include "TransferController.h"

namespace orvo {

TransferController defaultTransferController;

TransferController::~TransferController() = default;

bool TransferController::onEvent(bool event, FileObject*, bool) {
    return event;
}

bool TransferController::aborted() {
    return false;
}

}  // namespace orvo
