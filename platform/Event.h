// Manual-reset events: once set, an event stays set until it is reset, and setting it wakes
// every thread that waits for it. A thread waits for one event or for the first of two, with or
// without a time limit.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace nalvik {

using TimeLimit = std::optional<std::chrono::milliseconds>;  // empty: wait without end

class TEvent {
public:
    TEvent() = default;
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;

    // True when the event is set, false when the time limit ran out first.
    bool Wait(TimeLimit limit = std::nullopt);

    struct Waiter;  // a thread blocked in a wait; see Event.cpp

private:
    friend std::optional<std::size_t> WaitForAny(std::span<TEvent* const>, TimeLimit);
    void Attach(Waiter* waiter);
    void Detach(Waiter* waiter);

    std::mutex Lock;                 // guards Waiters; Set and Reset change State under it
    std::atomic<bool> State{false};  // read without the lock
    std::vector<Waiter*> Waiters;
};

// Waits until one of the events is set and returns its index (the lowest index when several
// are set), or nothing when the time limit ran out first.
std::optional<std::size_t> WaitForAny(std::span<TEvent* const> events, TimeLimit limit);

enum class WaitResult { First, Second, TimedOut };

// Waits for the first of two events; when both are set, the first is reported.
WaitResult WaitForFirst(TEvent& first, TEvent& second, TimeLimit limit = std::nullopt);

}  // namespace nalvik
