#include "cli/Interrupt.h"

#include <csignal>
#include <unistd.h>

namespace nalvik::cli {

namespace {

volatile std::sig_atomic_t Interrupts = 0;

void OnInterrupt(int) {
    if (Interrupts == 0) {
        Interrupts = 1;
        constexpr char note[] =
            "\nnalvik-flash: stopping at the next safe point (press Ctrl-C again to quit now)\n";
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, note, sizeof note - 1);
        return;
    }
    _exit(130);
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a question waiting for input ends as Cancel
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequested() { return Interrupts > 0; }

}  // namespace nalvik::cli
