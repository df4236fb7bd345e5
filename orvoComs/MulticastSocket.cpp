/*
 * Keeps up to kMaxMemberships group memberships in fixed slots, with count_ tracking the slots in
 * use. Joining adds a membership to the first empty slot. Leaving frees the first slot holding
 * that group, and the destructor drops whatever remains.
 */
#include "MulticastSocket.h"

#include "SocketError.h"

namespace orvo {

MulticastSocket::MulticastSocket(Socket* socket, uint32_t interfaceAddress)
    : socket_(socket), interface_(interfaceAddress) {}

MulticastSocket::~MulticastSocket() {
    for (auto& membership : memberships_) {
        if (!membership) continue;
        try {
            membership->drop();
        } catch (const SocketError&) {
            // The socket is gone or closed; the system has dropped the membership with it.
        }
        membership.reset();
    }
}

void MulticastSocket::join(uint32_t group) {
    if (count_ >= kMaxMemberships) {
        throw SocketError(kBadArgumentError, "Too many Multicast address families", __FILE__, __LINE__);
    }
    // Below the limit an empty slot always exists, because count_ equals the number of non-null
    // slots.
    for (auto& slot : memberships_) {
        if (slot) continue;
        auto membership = std::make_unique<MulticastAddress>(group, interface_, socket_);
        // If add throws, the slot stays empty and count_ unchanged. A duplicate group is not
        // checked, so it takes another slot.
        membership->add();
        slot = std::move(membership);
        ++count_;
        return;
    }
}

void MulticastSocket::leave(uint32_t group) {
    if (count_ == 0) throw SocketError(kBadArgumentError, "Multicast familiy not found", __FILE__, __LINE__);
    for (auto& slot : memberships_) {
        if (!slot || slot->group() != group) continue;
        // The slot is cleared and count_ lowered before drop, so a drop that throws still frees
        // the slot.
        const std::unique_ptr<MulticastAddress> membership = std::move(slot);
        --count_;
        membership->drop();
        return;
    }
}

}  // namespace orvo
