/*
 * Turns a transfer object's remaining bytes and file size into a whole percentage done.
 */
#include "connection/CFileObjectRef.h"

#include "FileObject.h"

std::uint32_t CFileObjectRef::TransferPercent() const {
    if (fileObject_ == nullptr || fileObject_->fileSize == 0) return 0;
    double left = fileObject_->bytesLeft * 100.0 / fileObject_->fileSize;
    return 100 - static_cast<std::uint32_t>(left);
}
