#include "platform/Event.h"

#include <algorithm>
#include <cstdint>

#include "platform/WordWait.h"

namespace nalvik {

namespace {

// Sleepers woken after the event's lock is released; more than this are woken under it.
constexpr std::size_t DeferredWakes = 8;

}  // namespace

// A waiting thread registers one of these with every event it waits for and sleeps on its word
// (WordWait.h). Set() marks it signalled and wakes it only when it sleeps; the waiter goes to
// sleep only while its word still says that nothing came, so a wake-up that comes between its
// look at the events and its sleep is never lost. Setters change the word only under the event's
// lock, under which the waiter detaches before it goes away.
struct TEvent::Waiter {
    static constexpr std::uint32_t Idle = 0;
    static constexpr std::uint32_t Signalled = 1;
    static constexpr std::uint32_t Sleeping = 2;
    std::atomic<std::uint32_t> Word{Idle};

    // True when the waiter sleeps and must be woken.
    bool Signal() { return Word.exchange(Signalled, std::memory_order_acq_rel) == Sleeping; }

    // Sleeps until signalled or the deadline (none: without end; a stray wake may end it early);
    // true when it was signalled.
    bool Sleep(const Deadline& deadline) {
        std::uint32_t expected = Idle;
        if (Word.compare_exchange_strong(expected, Sleeping, std::memory_order_acq_rel))
            SleepOnWord(Word, Sleeping, deadline);
        return Word.exchange(Idle, std::memory_order_acq_rel) == Signalled;
    }
};

void TEvent::Set() {
    // Sleepers are woken once the lock is released: a woken thread that runs at once (a worker of
    // higher priority on this processor) then finds the lock free instead of blocking on it and
    // handing the processor back.
    std::atomic<std::uint32_t>* sleepers[DeferredWakes];
    std::size_t count = 0;
    {
        std::lock_guard guard(Lock);
        // Already set: every waiter attached before that was signalled then, and one attached
        // since sees the state before it sleeps.
        if (State.load(std::memory_order_relaxed)) return;
        State.store(true, std::memory_order_release);
        for (Waiter* waiter : Waiters) {
            if (!waiter->Signal()) continue;
            if (count < DeferredWakes)
                sleepers[count++] = &waiter->Word;
            else
                WakeOnWord(waiter->Word);
        }
    }
    // A waiter may have seen its word, detached and gone by now: a wake of an address on which
    // nobody sleeps does nothing, and a later sleeper that a stray wake reaches sleeps again.
    for (std::size_t i = 0; i < count; ++i) WakeOnWord(*sleepers[i]);
}

void TEvent::Reset() {
    std::lock_guard guard(Lock);
    State.store(false, std::memory_order_release);
}

bool TEvent::IsSet() const {
    return State.load(std::memory_order_acquire);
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
    auto firstSet = [&]() -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i]->IsSet()) return i;
        return std::nullopt;
    };
    if (auto set = firstSet()) return set;  // no need to register and sleep

    Deadline deadline;
    if (limit) deadline = std::chrono::steady_clock::now() + *limit;
    TEvent::Waiter waiter;
    for (TEvent* event : events) event->Attach(&waiter);

    std::optional<std::size_t> result;
    for (;;) {
        result = firstSet();
        if (result) break;
        const bool signalled = waiter.Sleep(deadline);
        // An event may have been set and reset again before we looked: then wait on, until the
        // deadline, rather than report a time-out early.
        if (!signalled && deadline && std::chrono::steady_clock::now() >= *deadline) {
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
