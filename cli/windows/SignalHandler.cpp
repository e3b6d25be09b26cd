#include <windows.h>

#include <atomic>
#include <chrono>

#include "cli/SignalHandler.h"
#include "runs/ChildRuns.h"

namespace nalvik::cli {

namespace {

std::atomic<void (*)(int)> Handler{nullptr};

// Runs on a thread that the system starts for the event.
BOOL WINAPI OnConsoleEvent(::DWORD event) {
    const auto handler = Handler.load();
    if (!handler) return FALSE;
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT: {
            // Bounded: a writer blocked on a stderr nobody reads must not keep the program alive.
            std::unique_lock line(OutputLineLock(), std::chrono::seconds(1));
            handler(static_cast<int>(event));
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

std::timed_mutex& OutputLineLock() {
    static std::timed_mutex lock;
    return lock;
}

// Ctrl-C, Ctrl-Break and the closing of the console window; in a bench's run, which has no
// console, its supervisor's requests, each as a Ctrl-C.
void InstallStopHandler(void (*handler)(int)) {
    Handler = handler;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    WatchSupervisorRequests([] { OnConsoleEvent(CTRL_C_EVENT); });
}

}  // namespace nalvik::cli
