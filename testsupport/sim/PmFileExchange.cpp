/*
 * Serves the whole-file messages of a player-message connection. serve reads the name and size
 * that both handled message types carry and logs them to the transcript. A FileMessage then goes
 * to receive, which reads FileData chunks into a buffer of the announced size, and any other
 * handled type goes to send, which streams a held file out in chunks. The library's files map is
 * touched only under core_.lock(), and the lock is never held while the stream is written.
 */
#include "PmFileExchange.h"

#include <algorithm>

namespace orvosim {
namespace {

// Largest file a client may announce (512 MiB).
constexpr uint32_t kMaxFile = 0x20000000;

}  // namespace

// The entry is logged even when reading fails, with the reader's reason added as "error", so a
// cut-off request still shows in the transcript.
bool PmFileExchange::serve(const PmHeader& header) {
    TranscriptEntry entry{Channel::PlayerMessages, pmTypeName(header.type), {}};
    std::string name;
    uint32_t size = 0;
    const bool complete = reader_.str(&name) && reader_.u32(&size);
    entry.fields = {{"name", name}, {"size", std::to_string(size)}};
    if (!complete) entry.fields.emplace_back("error", reader_.why());
    core_.transcript().add(entry);
    if (!complete) return false;
    return header.type == pm::kFileMessage ? receive(name, size) : send(name);
}

// Invariant: file's first `received` bytes are those of every chunk received so far.
bool PmFileExchange::receive(const std::string& name, uint32_t size) {
    // The cap is checked before the buffer is allocated, so a hostile size cannot force a huge
    // allocation.
    if (size > kMaxFile) return false;  // its chunks cannot be followed
    std::string file(size, '\0');       // chunks are read into place
    // A size of zero skips the loop and stores an empty file without reading any chunk.
    for (uint32_t received = 0; received < size;) {
        PmHeader h;
        uint32_t length = 0;
        if (!reader_.header(&h)) return false;
        TranscriptEntry entry{Channel::PlayerMessages, pmTypeName(h.type), {}};
        if (h.type == pm::kFileData && reader_.u32(&length))
            entry.fields.emplace_back("length", std::to_string(length));
        core_.transcript().add(std::move(entry));
        // The connection goes on, but the partial buffer is dropped and no ack is sent.
        if (h.type == pm::kAbort) return true;  // nothing kept
        // received < size here, so size - received cannot underflow; with size 10 and received 6,
        // a length of 5 is rejected.
        if (h.type != pm::kFileData || length > size - received || length > pm::kMaxChunk ||
            !reader_.raw(length, &file[received]))
            return false;
        received += length;
    }
    {
        auto guard = core_.lock();
        // A file already held under the same name is replaced.
        core_.lib().files[name] = std::move(file);
    }
    return stream_.sendAll(core_.pmReply(pm::kAck).bytes());
}

bool PmFileExchange::send(const std::string& name) {
    std::string file;
    bool found = false;
    {
        auto guard = core_.lock();
        auto it = core_.lib().files.find(name);
        // The bytes are copied under the lock so the chunks can then be sent without holding it.
        if (it != core_.lib().files.end()) file = it->second, found = true;
    }
    if (!found)
        return stream_.sendAll(
            core_.pmReply(pm::kErrorReply).u32(kNoSuchFileCode).str(kNoSuchFileText).bytes());
    const auto size = static_cast<uint32_t>(file.size());
    if (!stream_.sendAll(core_.pmReply(pm::kFileMessage).str(name).u32(size).bytes())) return false;
    // Clamping to at least 1 keeps a zero chunkSize option from looping forever.
    const uint32_t chunk = std::clamp<uint32_t>(core_.options().chunkSize, 1, pm::kMaxChunk);
    // For example, size 10 with chunk 4 sends chunks of 4, 4 and 2 bytes.
    for (uint32_t sent = 0; sent < size; sent += std::min(chunk, size - sent)) {
        const uint32_t n = std::min(chunk, size - sent);
        if (!stream_.sendAll(core_.pmReply(pm::kFileData).u32(n).bytes(), file.data() + sent, n))
            return false;
    }
    return true;  // the client's AckMessage arrives as the next message
}

}  // namespace orvosim
