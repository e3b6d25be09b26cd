#pragma once

namespace nalvik {

// Sleeps for the given milliseconds; 0 gives up the rest of the time slice.
void SleepMs(unsigned milliseconds);

}  // namespace nalvik
