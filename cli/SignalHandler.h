// The system's way of telling the program to stop (Ctrl-C, a termination request), bound to one
// handler.
#pragma once

#include <mutex>

namespace nalvik::cli {

// handler runs once per request; it may only do what a signal handler may. On Linux it runs on
// the thread that installed it, interrupting that thread; on Windows on a thread of its own,
// which first waits (a second at most) for the line being written under OutputLineLock.
void InstallStopHandler(void (*handler)(int));

// Held by the thread that installed the handler while it writes one whole line to stderr, so
// that a line the handler writes as the program quits never lands inside or before it.
std::timed_mutex& OutputLineLock();

}  // namespace nalvik::cli
