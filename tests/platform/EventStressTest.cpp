// Events under contention: a lost wake-up shows as a wait that runs into its (generous) time
// limit, which these tests count as a failure instead of hanging.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/Event.h"

using namespace nalvik;
using namespace std::chrono_literals;

namespace {
constexpr auto Generous = 5s;
}

TEST(EventStress, PingPongBetweenTwoThreadsLosesNoWakeUp) {
    TEvent ping, pong;
    constexpr int Rounds = 20000;
    std::atomic<int> lost{0};
    std::thread other([&] {
        for (int i = 0; i < Rounds; ++i) {
            if (!ping.Wait(Generous)) ++lost;
            ping.Reset();
            pong.Set();
        }
    });
    for (int i = 0; i < Rounds; ++i) {
        ping.Set();
        if (!pong.Wait(Generous)) ++lost;
        pong.Reset();
    }
    other.join();
    EXPECT_EQ(lost, 0);
}

TEST(EventStress, ManyWaitersOnOneEventAreAllWokenEveryRound) {
    // More waiters than Set wakes after releasing its lock, so both ways of waking are used.
    constexpr int Waiters = 12, Rounds = 300;
    TEvent go;
    std::atomic<int> woken{0}, lost{0};
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<TEvent>> done;
    for (int w = 0; w < Waiters; ++w) done.push_back(std::make_unique<TEvent>());
    for (int w = 0; w < Waiters; ++w)
        threads.emplace_back([&, w] {
            for (int r = 0; r < Rounds; ++r) {
                if (!go.Wait(Generous)) ++lost;
                ++woken;
                done[w]->Set();
                // Wait for the round to end before looking at go again.
                while (done[w]->IsSet()) std::this_thread::yield();
            }
        });
    for (int r = 0; r < Rounds; ++r) {
        go.Set();
        for (auto& d : done) EXPECT_TRUE(d->Wait(Generous));
        go.Reset();
        for (auto& d : done) d->Reset();
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(woken, Waiters * Rounds);
}

TEST(EventStress, WaitForFirstUnderContentionReportsASetEvent) {
    TEvent first, second;
    constexpr int Rounds = 5000;
    std::atomic<bool> stop{false};
    int timedOut = 0;
    std::thread setter([&] {
        for (unsigned i = 0; !stop; ++i) (i % 2 ? first : second).Set();
    });
    for (int i = 0; i < Rounds; ++i) {
        if (WaitForFirst(first, second, Generous) == WaitResult::TimedOut) ++timedOut;
        first.Reset();
        second.Reset();
    }
    stop = true;
    setter.join();
    EXPECT_EQ(timedOut, 0);
}

TEST(EventStress, SetRacingTheStartOfAWaitIsNeverLost) {
    // The set comes while the waiter looks at the event, registers or goes to sleep; a short
    // wait that times out on the way must still leave the set for the next look.
    TEvent event;
    int lost = 0;
    for (int round = 0; round < 3000; ++round) {
        event.Reset();
        std::thread setter([&] { event.Set(); });
        if (round % 2 == 0) {
            lost += !event.Wait(Generous);
        } else {
            event.Wait(std::chrono::milliseconds(round % 3));
            setter.join();
            lost += !event.Wait(0ms);
            continue;
        }
        setter.join();
    }
    EXPECT_EQ(lost, 0);
}
