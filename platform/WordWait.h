// Sleeping on a 32-bit word until another thread wakes it: the operating system's primitive
// under the events (a futex on Linux, WaitOnAddress on Windows).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace nalvik {

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// Sleeps while the word holds expected, until a wake or the deadline (none: without end). It
// may also return early for no reason; callers look at the word again.
void SleepOnWord(std::atomic<std::uint32_t>& word, std::uint32_t expected,
                 const Deadline& deadline);

// Wakes one thread that sleeps on the word; nothing when none does.
void WakeOnWord(std::atomic<std::uint32_t>& word);

}  // namespace nalvik
