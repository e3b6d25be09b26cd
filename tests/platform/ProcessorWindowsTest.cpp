/*
 * Checks that KeepToOneProcessor narrows the process's affinity mask to the one processor it
 * returns, and that a thread started afterwards runs there.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/Processor.h"
#include "platform/Thread.h"

using namespace nalvik;

namespace {

DWORD_PTR ProcessMask() {
    DWORD_PTR process = 0, system = 0;
    EXPECT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    return process;
}

// Windows starts every thread on the process's processors, so the process is confined.
TEST(KeepToOneProcessor, ConfinesTheProcessAndTheThreadsItStartsLater) {
    const DWORD_PTR before = ProcessMask();
    const int chosen = KeepToOneProcessor();
    ASSERT_GE(chosen, 0);
    // The mask has one bit for each processor: processor 3 gives 8.
    const DWORD_PTR one = DWORD_PTR{1} << chosen;
    EXPECT_NE(before & one, 0u) << "processor " << chosen << " is not one the program could use";
    EXPECT_EQ(ProcessMask(), one);
    ::DWORD worker = 0;
    TThread([&] { worker = GetCurrentProcessorNumber(); }).WaitFor();
    EXPECT_EQ(worker, static_cast<::DWORD>(chosen));
    // The mask holds for the whole process, so later tests would stay confined without this.
    SetProcessAffinityMask(GetCurrentProcess(), before);
}

}  // namespace
