/*
 * Fetches the thread's messages for the main loop, for a drain of the waiting ones and for a modal
 * window. Handle offers them to dialog navigation before they are dispatched.
 */
#include "ui/win32/MessageLoop.h"

namespace nalvik::win32 {

namespace {

void Handle(MSG& message) {
    // GA_ROOT climbs from a control to its top-level window; a thread message has no window and
    // skips navigation.
    HWND topLevel = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (topLevel != nullptr && IsDialogMessageW(topLevel, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace

int RunMessageLoop() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) Handle(message);
    return static_cast<int>(message.wParam);
}

void HandleWaitingMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Handle(message);
    }
}

void RunWhileShown(HWND window) {
    MSG message{};
    while (IsWindowVisible(window)) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // WM_QUIT (0) is posted again for the outer loop; a failure (-1) just ends this one.
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Handle(message);
    }
}

}  // namespace nalvik::win32
