/*
 * Checks the ring of message slots that passes messages from one producer to one consumer. The
 * producer fills the slot at WriteIndex and then calls AdvanceWrite; the consumer reads the slot
 * at ReadIndex and then calls AdvanceRead.
 */
#include <gtest/gtest.h>

#include <thread>

#include "messages/MsgList.h"

using namespace nalvik;

TEST(MsgList, OneSlotIsAlwaysFullAndNSlotsHoldNMinusOne) {
    // One slot stays free so that a full ring can be told from an empty one. With a single slot
    // nothing fits, and the ring is both at once.
    TMsgList one(1);
    EXPECT_TRUE(one.IsEmpty());
    EXPECT_TRUE(one.IsFull());

    TMsgList list(64);
    for (int i = 0; i < 63; ++i) {
        ASSERT_FALSE(list.IsFull()) << i;
        list.Items(list.WriteIndex()).Cmd = static_cast<std::uint8_t>(i);
        list.AdvanceWrite();
    }
    EXPECT_TRUE(list.IsFull());
    for (int i = 0; i < 63; ++i) {
        ASSERT_FALSE(list.IsEmpty());
        EXPECT_EQ(list.Items(list.ReadIndex()).Cmd, i);
        list.AdvanceRead();
    }
    EXPECT_TRUE(list.IsEmpty());
    // The 63 writes moved the index from 0 to 63, the last slot.
    EXPECT_EQ(list.WriteIndex(), 63);
    list.AdvanceWrite();
    EXPECT_EQ(list.WriteIndex(), 0) << "wraps";
}

TEST(MsgList, ProducerAndConsumerWithoutALockLoseAndTearNothing) {
    // Each message carries its sequence number in every data byte: a slot read before its
    // content is visible shows up as a torn or out-of-order message (and ThreadSanitizer
    // reports the race).
    TMsgList list(64);
    // Over 64 slots this makes 3125 rounds of the ring.
    constexpr int Count = 200000;
    std::thread producer([&] {
        for (int i = 0; i < Count;) {
            if (list.IsFull()) {
                std::this_thread::yield();
                continue;
            }
            TLanMsg& slot = list.Items(list.WriteIndex());
            slot.DataLen = MaxDataLen;
            slot.Data.fill(static_cast<std::uint8_t>(i));
            slot.Src = static_cast<std::uint8_t>(i >> 8);
            // Must come after the slot is filled, as it hands the slot to the consumer.
            list.AdvanceWrite();
            ++i;
        }
    });
    int received = 0;
    while (received < Count) {
        if (list.IsEmpty()) {
            std::this_thread::yield();
            continue;
        }
        const TLanMsg& m = list.Items(list.ReadIndex());
        ASSERT_EQ(m.Src, static_cast<std::uint8_t>(received >> 8));
        for (auto b : m.Data) ASSERT_EQ(b, static_cast<std::uint8_t>(received));
        // Must come after the checks: m refers to the slot itself, which the producer may now
        // overwrite.
        list.AdvanceRead();
        ++received;
    }
    producer.join();
    EXPECT_TRUE(list.IsEmpty());
}
