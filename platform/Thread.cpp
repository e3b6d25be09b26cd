/*
 * Starts a worker thread, requests its priority and joins it before destruction.
 */
#include "platform/Thread.h"

#include "platform/ThreadPriority.h"

namespace nalvik {

TThread::TThread(std::function<void()> body) : Worker(std::move(body)) {
    RequestHighestPriority(Worker);
}

TThread::~TThread() {
    WaitFor();
}

void TThread::WaitFor() {
    // False after the first join, so the destructor may follow an explicit WaitFor.
    if (Worker.joinable()) Worker.join();
}

}  // namespace nalvik
