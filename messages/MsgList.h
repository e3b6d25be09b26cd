// TMsgList: a fixed ring of preallocated messages between one producer thread and one consumer
// thread, without a lock. A list of N slots holds at most N - 1 messages: one slot stays free so
// that the producer never overwrites the slot the consumer took last.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "messages/BusMessage.h"

namespace nalvik {

class TMsgList {
public:
    static constexpr std::int32_t MaxSlots = 64;

    explicit TMsgList(std::int32_t slotCount);
    TMsgList(const TMsgList&) = delete;
    TMsgList& operator=(const TMsgList&) = delete;

    bool IsEmpty() const;
    bool IsFull() const;
    // The slot at an index; callers pass ReadIndex() or WriteIndex().
    TLanMsg& Items(std::int32_t index) { return *Slots[index]; }

    // Producer: fill Items(WriteIndex()), then AdvanceWrite (which publishes the slot).
    void AdvanceWrite();
    // Consumer: after IsEmpty() is false, take Items(ReadIndex()), then AdvanceRead.
    void AdvanceRead();

    std::int32_t WriteIndex() const { return Write.load(std::memory_order_relaxed); }
    std::int32_t ReadIndex() const { return Read.load(std::memory_order_relaxed); }
    std::int32_t SlotCount() const { return Count; }

    void NextIndex(std::int32_t& index) const { index = index + 1 < Count ? index + 1 : 0; }

private:
    std::array<std::unique_ptr<TLanMsg>, MaxSlots> Slots;
    // Release on every store and acquire on the other side's load: a slot's content is visible
    // before the index that hands it over.
    std::atomic<std::int32_t> Write{0};
    std::atomic<std::int32_t> Read{0};
    std::int32_t Count;
};

}  // namespace nalvik
