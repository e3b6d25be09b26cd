/*
 * Compares processor sets, as the Linux scheduler reports them, before and after
 * KeepToOneProcessor. The set must shrink to the one processor returned, and a thread started
 * afterwards inherits it, while the thread that started the confined one keeps its own.
 */
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/Processor.h"
#include "platform/Thread.h"

using namespace nalvik;

namespace {

// A process id of 0 means the calling thread, so the answer depends on which thread runs this. The
// list is in ascending order.
std::vector<int> Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

}  // namespace

// Each case runs on a thread of its own, so the test program's other threads keep every
// processor.
TEST(KeepToOneProcessor, ConfinesTheCallerAndTheThreadsItStartsLater) {
    const std::vector<int> before = Processors();
    std::thread([&] {
        const int chosen = KeepToOneProcessor();
        ASSERT_NE(std::find(before.begin(), before.end(), chosen), before.end())
            << "processor " << chosen << " is not one the program could use";
        EXPECT_EQ(Processors(), std::vector<int>{chosen});
        std::vector<int> worker;
        TThread([&] { worker = Processors(); }).WaitFor();
        EXPECT_EQ(worker, std::vector<int>{chosen});
    }).join();
    EXPECT_EQ(Processors(), before) << "only the calling thread is confined";
}

TEST(KeepToOneProcessor, StaysOnTheOneProcessorAlreadyGiven) {
    // Where several processors are allowed, the last one is not the first, so simply returning the
    // lowest allowed processor would fail.
    const int last = Processors().back();
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(last, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        EXPECT_EQ(KeepToOneProcessor(), last);
        EXPECT_EQ(Processors(), std::vector<int>{last});
    }).join();
}
