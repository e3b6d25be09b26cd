/*
 * Pauses the calling thread; 0 goes to yield, as a zero-length sleep need not let others run.
 */
#include "platform/Sleep.h"

#include <chrono>
#include <thread>

namespace nalvik {

void SleepMs(unsigned milliseconds) {
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace nalvik
