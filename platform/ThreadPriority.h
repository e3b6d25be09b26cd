// The highest scheduling priority for a worker thread, where the system grants it.
#pragma once

#include <thread>

namespace nalvik {

// Raises the thread to the highest priority; where the system refuses, it keeps the one it has.
void RequestHighestPriority(std::thread& thread);

}  // namespace nalvik
