/*
 * Checks that a TEvent, once set, stays set until Reset, so that it lets through waits that start
 * later as well as those already sleeping, and that a wait with a limit returns false when the
 * limit passes. WaitForFirst is checked on pairs of events for which one it names and for ending
 * on a set from another thread. Results written by a TThread are read only after it has been
 * joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/Thread.h"

using namespace nalvik;
using namespace std::chrono_literals;

TEST(Event, StaysSetAndWakesEveryWaiter) {
    TEvent event;
    TEvent allWaiting;
    std::atomic<int> started{0}, woken{0};
    std::vector<std::unique_ptr<TThread>> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.push_back(std::make_unique<TThread>([&] {
            ++started;
            if (event.Wait(30s)) ++woken;
        }));
    }
    while (started.load() < 3) std::this_thread::yield();
    // The counter rises before Wait is entered, so this set may come before a waiter sleeps; both
    // orders must wake all three.
    event.Set();
    waiters.clear();  // joins
    EXPECT_EQ(woken.load(), 3);
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.Wait(0ms)) << "a set event stays set for later waits";
}

TEST(Event, ResetClearsAndWaitTimesOut) {
    TEvent event;
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.Wait(20ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

TEST(Event, WaitForFirstTellsWhichOrTimeout) {
    TEvent a, b;
    EXPECT_EQ(WaitForFirst(a, b, 10ms), WaitResult::TimedOut);
    b.Set();
    EXPECT_EQ(WaitForFirst(a, b, 10ms), WaitResult::Second);
    a.Set();
    EXPECT_EQ(WaitForFirst(a, b), WaitResult::First) << "both set: the first is reported";
    a.Reset();
    b.Reset();

    TThread setter([&] {
        std::this_thread::sleep_for(5ms);
        b.Set();
    });
    EXPECT_EQ(WaitForFirst(a, b), WaitResult::Second) << "a wait without limit wakes on the set";
}

TEST(Event, SetAndResetByOthersDoesNotEndAnUnlimitedWaitEarly) {
    TEvent a, b;
    std::atomic<bool> done{false};
    WaitResult result = WaitResult::TimedOut;
    TThread waiter([&] {
        result = WaitForFirst(a, b);
        done = true;
    });
    for (int i = 0; i < 1000; ++i) {  // a pulse that may come and go unseen
        a.Set();
        a.Reset();
    }
    // The pulses on a may be missed, so b is set and left set to end the wait; either event may
    // then be the one reported.
    b.Set();
    waiter.WaitFor();
    EXPECT_TRUE(done);
    EXPECT_NE(result, WaitResult::TimedOut);
}
