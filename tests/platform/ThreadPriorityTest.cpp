// A worker thread's priority as the system's scheduler reports it, not as the program believes.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <thread>

#include "platform/Event.h"
#include "platform/Thread.h"

using namespace nalvik;
using namespace std::chrono_literals;

namespace {

struct TSchedule {
    int Policy = -1;
    int Priority = -1;
};

TSchedule ScheduleOf(pthread_t thread) {
    TSchedule s;
    sched_param param{};
    EXPECT_EQ(pthread_getschedparam(thread, &s.Policy, &param), 0);
    s.Priority = param.sched_priority;
    return s;
}

// Whether the system lets this process put a thread under the real-time scheduler at its top
// priority, asked of a thread of the test's own.
bool MayUseRealTime() {
    TEvent done;
    std::thread probe([&] { done.Wait(); });
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    const bool allowed = pthread_setschedparam(probe.native_handle(), SCHED_FIFO, &param) == 0;
    done.Set();
    probe.join();
    return allowed;
}

}  // namespace

TEST(Thread, RunsAtTheTopRealTimePriorityOrKeepsItsOwnWhereRefused) {
    const bool allowed = MayUseRealTime();
    const TSchedule starter = ScheduleOf(pthread_self());
    TEvent started;  // set once the constructor has returned and the priority is in place
    TSchedule worker;
    {
        TThread thread([&] {
            EXPECT_TRUE(started.Wait(30s));
            worker = ScheduleOf(pthread_self());
        });
        started.Set();
    }
    if (!allowed) {
        EXPECT_EQ(worker.Policy, starter.Policy) << "refused: the thread keeps its scheduler";
        EXPECT_EQ(worker.Priority, starter.Priority);
        GTEST_SKIP() << "this process may not use the real-time scheduler (it needs CAP_SYS_NICE "
                        "or an RLIMIT_RTPRIO above 0), so the highest priority cannot be checked";
    }
    EXPECT_EQ(worker.Policy, SCHED_FIFO);
    EXPECT_EQ(worker.Priority, sched_get_priority_max(SCHED_FIFO));
}
