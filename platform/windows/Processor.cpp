#include "platform/Processor.h"

#include <windows.h>

namespace nalvik {

// The process's mask: threads started from now on take it, unlike a thread's own mask.
int KeepToOneProcessor() {
    DWORD_PTR allowed = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &allowed, &system) || allowed == 0) return -1;
    int chosen = static_cast<int>(GetCurrentProcessorNumber());
    const int bits = static_cast<int>(sizeof(DWORD_PTR) * 8);
    if (chosen >= bits || !(allowed & (DWORD_PTR{1} << chosen))) {
        chosen = 0;
        while (!(allowed & (DWORD_PTR{1} << chosen))) ++chosen;
    }
    return SetProcessAffinityMask(GetCurrentProcess(), DWORD_PTR{1} << chosen) ? chosen : -1;
}

}  // namespace nalvik
