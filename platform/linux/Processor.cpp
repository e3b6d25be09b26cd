/*
 * Narrows the calling thread's affinity mask to one processor; threads it starts later inherit
 * that mask, while those already running keep theirs.
 */
#include "platform/Processor.h"

#include <sched.h>

namespace nalvik {

namespace {

// The lowest-numbered processor in the set, or -1 for an empty set.
int FirstProcessor(const cpu_set_t& set) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) return cpu;
    return -1;
}

}  // namespace

int KeepToOneProcessor() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;

    int chosen = sched_getcpu();
    // sched_getcpu returns -1 on failure, so the range test must come before CPU_ISSET indexes the
    // set.
    if (chosen < 0 || chosen >= CPU_SETSIZE || !CPU_ISSET(chosen, &allowed))
        chosen = FirstProcessor(allowed);
    if (chosen < 0) return -1;

    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(chosen, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0 ? chosen : -1;
}

}  // namespace nalvik
