#include "platform/WordWait.h"

#include <windows.h>

namespace nalvik {

void SleepOnWord(std::atomic<std::uint32_t>& word, std::uint32_t expected,
                 const Deadline& deadline) {
    ::DWORD timeoutMs = INFINITE;
    if (deadline) {
        // Rounded up, so that a wait does not end a little before its deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            *deadline - std::chrono::steady_clock::now());
        timeoutMs = left.count() <= 0 ? 0 : static_cast<::DWORD>(left.count());
    }
    WaitOnAddress(&word, &expected, sizeof expected, timeoutMs);
}

void WakeOnWord(std::atomic<std::uint32_t>& word) {
    WakeByAddressSingle(&word);
}

}  // namespace nalvik
