// CFileObjectRef: a borrowed view of the transfer object of one track file, telling how much of
// the file has moved. Does not own the FileObject, which must outlive it. Used on the thread that
// runs the transfer.
#pragma once

#include <cstdint>

namespace orvo {
class FileObject;
}  // namespace orvo

class CFileObjectRef {
  public:
    // file may be null.
    explicit CFileObjectRef(orvo::FileObject* file) : fileObject_(file) {}
    virtual ~CFileObjectRef() = default;

    // The percentage of the file done: 100 minus the truncated percentage of bytes still to move;
    // 0 without a file object and for an empty file.
    std::uint32_t TransferPercent() const;

  private:
    orvo::FileObject* fileObject_;  // the transfer's object; not owned
};
