// The commands of nalvik-flash. Each returns the program's exit status.
#pragma once

#include "cli/AdapterSession.h"
#include "cli/ConsoleView.h"

namespace nalvik::cli {

enum ExitStatus : int {
    ExitCompleted = 0,   // query: the version line was written; program: the run ended well
    ExitNotCompleted = 1,
    ExitUsage = 2,
    ExitNoAdapter = 3,
};

struct TProgramArgs {
    bool FactoryOutputs = false;
    bool Yes = false;
    bool AllowTestImages = false;
};

// The module's update state, version and whether this program can update it.
int RunQuery(const TBackendChoice& backend, TConsoleView& view);

// The warning, the confirmation (unless Yes), and the programming run.
int RunProgram(const TBackendChoice& backend, const TProgramArgs& args, TConsoleView& view);

// Every record that enters the adapter's event log, one line each on stdout, until interrupted.
int RunMonitor(const TBackendChoice& backend, TConsoleView& view);

}  // namespace nalvik::cli
