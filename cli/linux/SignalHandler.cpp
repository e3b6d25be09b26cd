#include <csignal>

#include "cli/SignalHandler.h"

namespace nalvik::cli {

// SIGINT, SIGTERM and SIGHUP (the terminal went away).
void InstallStopHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a question waiting for input ends as Cancel
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

}  // namespace nalvik::cli
