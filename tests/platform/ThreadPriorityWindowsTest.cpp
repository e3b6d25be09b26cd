// A worker thread's priority as the system reports it, not as the program believes.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>

#include "platform/Event.h"
#include "platform/Thread.h"

using namespace nalvik;
using namespace std::chrono_literals;

// Every process may raise its threads to the top of its priority class.
TEST(Thread, RunsAtTimeCriticalPriority) {
    TEvent started;  // set once the constructor has returned and the priority is in place
    int priority = THREAD_PRIORITY_ERROR_RETURN;
    {
        TThread thread([&] {
            EXPECT_TRUE(started.Wait(30s));
            priority = GetThreadPriority(GetCurrentThread());
        });
        started.Set();
    }
    EXPECT_EQ(priority, THREAD_PRIORITY_TIME_CRITICAL);
}
