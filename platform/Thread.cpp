#include "platform/Thread.h"

#include <pthread.h>
#include <sched.h>

namespace nalvik {

namespace {

bool RequestHighestPriority(std::thread& thread) {
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    return pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &param) == 0;
}

}  // namespace

TThread::TThread(std::function<void()> body) : Worker(std::move(body)) {
    HighestPriority = RequestHighestPriority(Worker);
}

TThread::~TThread() { WaitFor(); }

void TThread::WaitFor() {
    if (Worker.joinable()) Worker.join();
}

}  // namespace nalvik
