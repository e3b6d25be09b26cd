// Worker threads that ask for the highest scheduling priority and run without it where the
// system refuses (an unprivileged process may not use the real-time scheduler).
#pragma once

#include <functional>
#include <thread>

namespace nalvik {

class TThread {
public:
    // Starts the body at once on a new thread.
    explicit TThread(std::function<void()> body);
    // Waits for the body to end.
    ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void WaitFor();

private:
    std::thread Worker;
};

}  // namespace nalvik
