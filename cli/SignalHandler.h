// The system's way of telling the program to stop (Ctrl-C, a termination request), bound to one
// handler.
#pragma once

namespace nalvik::cli {

// handler runs once per request; it may only do what a signal handler may. On Linux it runs on
// the thread that installed it, interrupting that thread; on Windows on a thread of its own.
void InstallStopHandler(void (*handler)(int));

}  // namespace nalvik::cli
