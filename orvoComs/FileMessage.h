// The file messages: FileMessage announces a file (type 1: name and size, followed by its chunks) or
// asks for one (type 2: name, size 0); FileSizeMessage carries a local file's size. Their receive
// constructors swallow read failures and leave the message invalid.
// Value types; one thread.
#pragma once

#include <cstdint>
#include <string>

#include "PlayerMessage.h"

namespace orvo {

// Largest file size a FileMessage reader accepts (512 MiB).
constexpr uint32_t kMaxAnnouncedFileSize = 0x20000000;

class FileMessage : public PlayerMessage {
  public:
    // `type` is kFileMessageType or kFileRequestType. `name` (or, when null, `localPath`) is the name
    // sent. With a local path, `size` is that file's size and the message is valid when it could be
    // read; without one, `size` is 0 and the message is valid when the name is not empty.
    FileMessage(uint8_t type, const char* localPath, const char* name);
    // Reads name and size; valid when both were read and the size is at most kMaxAnnouncedFileSize.
    FileMessage(const MessageHeader& received, Socket& socket);
    uint32_t serialise(MessageWriter& out) override;

    uint32_t size = 0;
    std::string name;
    bool valid = false;
};

class FileSizeMessage : public PlayerMessage {
  public:
    // `size` is the local file's size, 0 when it cannot be examined.
    explicit FileSizeMessage(const char* localPath);
    FileSizeMessage(const MessageHeader& received, Socket& socket);
    uint32_t serialise(MessageWriter& out) override;

    uint32_t size = 0;
};

}  // namespace orvo
