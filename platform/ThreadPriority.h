// The highest scheduling priority for a worker thread, where the system grants it.
#pragma once

#include <thread>

namespace nalvik {

// True when the thread now runs at the highest priority; false, and unchanged, when refused.
bool RequestHighestPriority(std::thread& thread);

}  // namespace nalvik
