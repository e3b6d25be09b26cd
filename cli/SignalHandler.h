// The system's way of telling the program to stop (Ctrl-C, a termination request), bound to one
// handler.
#pragma once

namespace nalvik::cli {

// handler runs once per request; it may only do what a signal handler may.
void InstallStopHandler(void (*handler)(int));

}  // namespace nalvik::cli
