#include <windows.h>

#include <atomic>

#include "cli/SignalHandler.h"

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
        case CTRL_CLOSE_EVENT:
            handler(static_cast<int>(event));
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// Ctrl-C, Ctrl-Break and the closing of the console window.
void InstallStopHandler(void (*handler)(int)) {
    Handler = handler;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace nalvik::cli
