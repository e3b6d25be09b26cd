#include "platform/ThreadPriority.h"

#include <pthread.h>
#include <windows.h>

namespace nalvik {

// Time-critical: the top of the process's priority class, which every process may take.
void RequestHighestPriority(std::thread& thread) {
    const HANDLE handle = pthread_gethandle(thread.native_handle());
    if (handle != nullptr) SetThreadPriority(handle, THREAD_PRIORITY_TIME_CRITICAL);
}

}  // namespace nalvik
