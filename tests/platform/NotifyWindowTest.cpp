/*
 * Posts messages to TNotifyWindow objects from the test's thread and from others, then dispatches
 * them on the test's thread. Handlers run inside the dispatch calls, so the containers and
 * counters they change need no lock. Messages of one poster must keep their order, while those of
 * two posters may interleave.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/NotifyWindow.h"

using namespace nalvik;

TEST(NotifyWindow, PostsFromTwoThreadsRunOnceEachInPostingOrder) {
    std::vector<std::pair<std::uint32_t, std::uintptr_t>> seen;
    TNotifyWindow window([&](std::uint32_t msg, std::uintptr_t w, std::intptr_t) {
        seen.emplace_back(msg, w);
        return std::intptr_t{0};
    });
    constexpr int PerThread = 5000;
    auto poster = [&](std::uint32_t msg) {
        for (int i = 0; i < PerThread; ++i) window.Post(msg, static_cast<std::uintptr_t>(i), 0);
    };
    std::thread t1(poster, 1), t2(poster, 2);
    // Dispatch while the posters run, as the user-interface thread would.
    std::size_t ran = 0;
    while (ran < 2 * PerThread) ran += DispatchPostedNotifications();
    t1.join();
    t2.join();
    EXPECT_EQ(DispatchPostedNotifications(), 0u);
    ASSERT_EQ(seen.size(), 2u * PerThread);
    // Indexed by message number, 1 or 2, with slot 0 unused. Each poster sent 0, 1, 2 and so on,
    // so a lost, doubled or swapped post fails to match the next expected value.
    std::uintptr_t next[3] = {0, 0, 0};
    for (auto [msg, w] : seen) {
        ASSERT_EQ(w, next[msg]) << "thread " << msg << " out of order";
        ++next[msg];
    }
}

TEST(NotifyWindow, NestedDispatchKeepsOrderAndDestroyedWindowDropsPending) {
    std::vector<int> order;
    TNotifyWindow* self = nullptr;
    TNotifyWindow window([&](std::uint32_t msg, std::uintptr_t, std::intptr_t) {
        order.push_back(static_cast<int>(msg));
        // Messages 2 and 3 are still pending when this nested call starts; they must run after 1
        // and once each, not again in the outer dispatch.
        if (msg == 1) self->DispatchPending();  // a handler that runs an event loop
        return std::intptr_t{0};
    });
    self = &window;
    window.Post(1, 0, 0);
    window.Post(2, 0, 0);
    window.Post(3, 0, 0);
    window.DispatchPending();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    int calls = 0;
    {
        TNotifyWindow doomed([&](std::uint32_t, std::uintptr_t, std::intptr_t) {
            ++calls;
            return std::intptr_t{0};
        });
        doomed.Post(1, 0, 0);
    }
    DispatchPostedNotifications();
    EXPECT_EQ(calls, 0);
}

TEST(NotifyWindow, WakeHookRunsOnPost) {
    int wakes = 0;
    SetNotifyWakeHook([&] { ++wakes; });
    TNotifyWindow window(
        [](std::uint32_t, std::uintptr_t, std::intptr_t) { return std::intptr_t{0}; });
    window.Post(7, 0, 0);
    // The second post finds no hook, so wakes stays 1, yet it is queued like the first and the
    // dispatch below counts 2.
    SetNotifyWakeHook(nullptr);
    window.Post(7, 0, 0);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(window.DispatchPending(), 2u);
}
