// The program's message loops: the event loop of the program, and the handling of every waiting
// message that a running update asks for between its steps. Both give the keys of dialog
// navigation (Tab, Enter, Escape) to the top-level window that a message is meant for.
#pragma once

#include <windows.h>

namespace nalvik::win32 {

// Runs until WM_QUIT; returns its exit code.
int RunMessageLoop();

// Handles every message waiting now, then returns. A WM_QUIT met here is posted again, so that
// the event loop outside ends as well.
void HandleWaitingMessages();

// Runs while window is visible and the program is not asked to quit (a modal window's own
// loop).
void RunWhileShown(HWND window);

}  // namespace nalvik::win32
