/*
 * Pins the calling thread to one processor through its affinity mask, which threads started later
 * inherit.
 */
#include "platform/Processor.h"

#include <sched.h>

namespace nalvik {

int KeepToOneProcessor() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;

    int chosen = sched_getcpu();
    // The current processor is kept when the mask allows it; otherwise the scan takes the lowest
    // allowed number.
    if (chosen < 0 || chosen >= CPU_SETSIZE || !CPU_ISSET(chosen, &allowed)) {
        chosen = -1;
        for (int cpu = 0; cpu < CPU_SETSIZE && chosen < 0; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) chosen = cpu;
        if (chosen < 0) return -1;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(chosen, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0 ? chosen : -1;
}

}  // namespace nalvik
