#include "platform/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>

namespace nalvik {

// The real-time scheduler, which an unprivileged process may not use.
void RequestHighestPriority(std::thread& thread) {
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &param);
}

}  // namespace nalvik
