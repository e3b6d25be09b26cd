#include <csignal>

#include "cli/SignalHandler.h"

namespace nalvik::cli {

// SIGINT and SIGTERM.
void InstallStopHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a question waiting for input ends as Cancel
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace nalvik::cli
