#include <unistd.h>

#include "cli/Console.h"

namespace nalvik::cli {

bool PrepareConsole() {
    return isatty(STDERR_FILENO) != 0;
}

void RestoreConsole() {}

bool AloneOnItsConsole() {
    return false;  // a terminal's shell stays when the program ends
}

void WaitForAKey() {}

}  // namespace nalvik::cli
