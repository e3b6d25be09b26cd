// The commands of nalvik-flash. Each returns the program's exit status.
#pragma once

#include "cli/BackendChoice.h"
#include "cli/Bench.h"
#include "cli/ConsoleView.h"

#include <cstdint>
#include <string>

namespace nalvik::cli {

enum ExitStatus : int {
    ExitCompleted = 0,  // query: the version line was written; program: the run ended well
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

// The module compared with the image of its board, writing nothing: one line per differing
// range of blocks and a last line on stdout; ExitCompleted only when everything matched.
int RunVerify(const TBackendChoice& backend, bool factoryOutputs, TConsoleView& view);

// The plan's command on several adapters at once (see Bench.h); programArgs for program alone:
// the refusal of stand-in images and the one confirmation come before any run starts.
int RunBenchCommand(const TBenchPlan& plan, const TProgramArgs* programArgs, TBenchScreen& screen,
                    TConsoleView& view, TLogFile* logFile);

struct TReadArgs {
    std::string Output;           // the Intel HEX file
    std::uint32_t From = 0x1100;  // first address
    std::uint32_t To = 0xFFC7;    // last address, included
    bool Force = false;           // overwrite an existing file
};

// The module's memory from From to To into an Intel HEX file, written whole or not at all.
int RunRead(const TBackendChoice& backend, const TReadArgs& args, TConsoleView& view);

// Every device in reach, one line each on stdout: backend, description, serial number, path.
int RunList(const TBackendChoice& backend, TConsoleView& view);

// Every record that enters the adapter's event log, one line each on stdout, until interrupted.
int RunMonitor(const TBackendChoice& backend, TConsoleView& view);

}  // namespace nalvik::cli
