/*
 * Sleeps and wakes through the futex system call. The kernel compares the word with the expected
 * value before sleeping, so a change made earlier returns at once; a waker must therefore change
 * the word before it wakes.
 */
#include "platform/WordWait.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

namespace nalvik {

void SleepOnWord(std::atomic<std::uint32_t>& word, std::uint32_t expected,
                 const Deadline& deadline) {
    timespec until{};
    if (deadline) {
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline->time_since_epoch())
                .count();
        // tv_nsec must stay below one second: 2,500,000,000 ns splits into 2 s and 500,000,000 ns.
        until.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        until.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    }
    // FUTEX_WAIT_BITSET takes an absolute CLOCK_MONOTONIC time, the steady clock's.
    syscall(SYS_futex, &word, FUTEX_WAIT_BITSET_PRIVATE, expected, deadline ? &until : nullptr,
            nullptr, FUTEX_BITSET_MATCH_ANY);
}

void WakeOnWord(std::atomic<std::uint32_t>& word) {
    syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace nalvik
