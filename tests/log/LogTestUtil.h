// Helpers shared by the event log's tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace nalvik::logtest {

// count copies of one UTF-8 character (or any piece of text).
inline std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// Runs body on a thread of its own and ends the test program when it has not returned within
// the limit (a deadlock would otherwise hang the test until CTest's time-out).
inline void RunWithin(std::chrono::seconds limit, const std::function<void()>& body) {
    std::packaged_task<void()> task(body);
    auto done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(limit) != std::future_status::ready) {
        std::fprintf(stderr, "deadlock: the test body did not return within %lld s\n",
                     static_cast<long long>(limit.count()));
        std::_Exit(1);
    }
    runner.join();
    done.get();  // rethrows what the body threw
}

}  // namespace nalvik::logtest
