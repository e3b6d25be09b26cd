/*
 * Moves the two indices of the ring, where equal indices mean empty. The producer must see
 * IsFull() return false before filling a slot, because AdvanceWrite does not check for room.
 */
#include "messages/MsgList.h"

#include <stdexcept>

namespace nalvik {

TMsgList::TMsgList(std::int32_t slotCount) : Count(slotCount) {
    if (slotCount < 1 || slotCount > MaxSlots)
        throw std::invalid_argument("TMsgList holds 1 to 64 slots");
    for (std::int32_t i = 0; i < Count; ++i) Slots[i] = std::make_unique<TLanMsg>();
}

// Each side reads its own index relaxed (only it writes it) and the other's with acquire.
bool TMsgList::IsEmpty() const {
    return Write.load(std::memory_order_acquire) == Read.load(std::memory_order_acquire);
}

bool TMsgList::IsFull() const {
    std::int32_t next = Write.load(std::memory_order_relaxed);
    NextIndex(next);
    // With 4 slots, Write at 3 and Read at 0, next wraps to 0 and the list is full with three
    // messages.
    return next == Read.load(std::memory_order_acquire);
}

void TMsgList::AdvanceWrite() {
    std::int32_t next = Write.load(std::memory_order_relaxed);
    NextIndex(next);
    Write.store(next, std::memory_order_release);
}

void TMsgList::AdvanceRead() {
    std::int32_t next = Read.load(std::memory_order_relaxed);
    NextIndex(next);
    Read.store(next, std::memory_order_release);
}

}  // namespace nalvik
