// Runs actions at chosen moments on a thread of its own. The simulator's line model and its
// late answers use it; each action runs under the simulated world's lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace nalvik::sim {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

class TSimScheduler {
public:
    // run executes one due action; the world wraps it in its lock.
    explicit TSimScheduler(
        std::function<void(const std::function<void(TimePoint)>&, TimePoint)> run);
    ~TSimScheduler();  // drops what has not run yet
    TSimScheduler(const TSimScheduler&) = delete;
    TSimScheduler& operator=(const TSimScheduler&) = delete;

    // The action receives the moment it was due, so that a chain of timed steps keeps exact
    // simulated time however late the thread woke.
    void At(TimePoint when, std::function<void(TimePoint)> action);

private:
    struct Item {
        TimePoint When;
        std::uint64_t Order;  // equal times run in the order they were scheduled
        std::function<void(TimePoint)> Action;
        bool operator>(const Item& other) const {
            return When != other.When ? When > other.When : Order > other.Order;
        }
    };
    void Loop();

    std::function<void(const std::function<void(TimePoint)>&, TimePoint)> Run;
    std::mutex Lock;
    std::condition_variable Changed;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> Items;
    std::uint64_t NextOrder = 0;
    bool Stopping = false;
    std::thread Worker;
};

}  // namespace nalvik::sim
