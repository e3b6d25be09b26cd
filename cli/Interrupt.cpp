#include "cli/Interrupt.h"

#include <unistd.h>
#include <csignal>

#include "cli/SignalHandler.h"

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
    InstallStopHandler(OnInterrupt);
}

bool InterruptRequested() {
    return Interrupts > 0;
}

}  // namespace nalvik::cli
