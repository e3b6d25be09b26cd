#include "platform/Event.h"

#include <algorithm>
#include <condition_variable>

namespace nalvik {

// A waiting thread registers one of these with every event it waits for. Set() marks it
// signalled under the waiter's own lock, so a wake-up that comes between the waiter's check of
// the events and its sleep is never lost.
struct TEvent::Waiter {
    std::mutex Lock;
    std::condition_variable Wake;
    bool Signalled = false;
};

void TEvent::Set() {
    std::lock_guard guard(Lock);
    State = true;
    // The event's lock is held while waking, so a waiter cannot detach (and vanish) meanwhile.
    for (Waiter* waiter : Waiters) {
        {
            std::lock_guard waiterGuard(waiter->Lock);
            waiter->Signalled = true;
        }
        waiter->Wake.notify_one();
    }
}

void TEvent::Reset() {
    std::lock_guard guard(Lock);
    State = false;
}

bool TEvent::IsSet() const {
    std::lock_guard guard(Lock);
    return State;
}

bool TEvent::Wait(TimeLimit limit) {
    TEvent* self = this;
    return WaitForAny(std::span<TEvent* const>(&self, 1), limit).has_value();
}

void TEvent::Attach(Waiter* waiter) {
    std::lock_guard guard(Lock);
    Waiters.push_back(waiter);
}

void TEvent::Detach(Waiter* waiter) {
    std::lock_guard guard(Lock);
    Waiters.erase(std::remove(Waiters.begin(), Waiters.end(), waiter), Waiters.end());
}

std::optional<std::size_t> WaitForAny(std::span<TEvent* const> events, TimeLimit limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit.value_or(std::chrono::milliseconds(0));
    TEvent::Waiter waiter;
    for (TEvent* event : events) event->Attach(&waiter);

    auto firstSet = [&]() -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i]->IsSet()) return i;
        return std::nullopt;
    };

    std::optional<std::size_t> result;
    for (;;) {
        result = firstSet();
        if (result) break;
        bool signalled;
        {
            std::unique_lock lock(waiter.Lock);
            auto signalledPred = [&] { return waiter.Signalled; };
            if (limit)
                waiter.Wake.wait_until(lock, deadline, signalledPred);
            else
                waiter.Wake.wait(lock, signalledPred);
            signalled = waiter.Signalled;
            waiter.Signalled = false;
        }
        // An event may have been set and reset again before we looked: then wait on, until the
        // deadline, rather than report a time-out early.
        if (!signalled) {
            result = firstSet();
            break;
        }
    }
    for (TEvent* event : events) event->Detach(&waiter);
    return result;
}

WaitResult WaitForFirst(TEvent& first, TEvent& second, TimeLimit limit) {
    TEvent* events[] = {&first, &second};
    auto index = WaitForAny(events, limit);
    if (!index) return WaitResult::TimedOut;
    return *index == 0 ? WaitResult::First : WaitResult::Second;
}

}  // namespace nalvik
