#include "sim/SimScheduler.h"

#include <pthread.h>
#include <sched.h>

namespace nalvik::sim {

namespace {
// The last stretch before a due time is spun rather than slept: a sleeping thread wakes tens of
// microseconds late, which the line model would count as time on the line.
constexpr auto SpinWindow = std::chrono::microseconds(150);
}  // namespace

TSimScheduler::TSimScheduler(
    std::function<void(const std::function<void(TimePoint)>&, TimePoint)> run)
    : Run(std::move(run)), Worker([this] { Loop(); }) {
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    pthread_setschedparam(Worker.native_handle(), SCHED_FIFO, &param);  // best effort
}

TSimScheduler::~TSimScheduler() {
    {
        std::lock_guard guard(Lock);
        Stopping = true;
    }
    Changed.notify_all();
    Worker.join();
}

void TSimScheduler::At(TimePoint when, std::function<void(TimePoint)> action) {
    {
        std::lock_guard guard(Lock);
        Items.push({when, NextOrder++, std::move(action)});
    }
    Changed.notify_all();
}

void TSimScheduler::Loop() {
    std::unique_lock lock(Lock);
    for (;;) {
        Changed.wait(lock, [&] { return Stopping || !Items.empty(); });
        if (Stopping) return;
        const TimePoint due = Items.top().When;
        if (Clock::now() + SpinWindow < due) {
            Changed.wait_until(lock, due - SpinWindow);
            continue;  // something earlier may have been scheduled meanwhile
        }
        if (Clock::now() < due) {
            lock.unlock();
            while (Clock::now() < due) {
            }
            lock.lock();
            continue;
        }
        Item item = Items.top();
        Items.pop();
        lock.unlock();
        Run(item.Action, item.When);
        lock.lock();
    }
}

}  // namespace nalvik::sim
