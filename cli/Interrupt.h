// Ctrl-C (SIGINT) and SIGTERM: the first asks the running operation to stop at its next check;
// a second one ends the program at once.
#pragma once

namespace nalvik::cli {

void InstallInterruptHandler();
bool InterruptRequested();

}  // namespace nalvik::cli
