// The window programs' command line: which backend opens the adapter, and the guard against
// writing the stand-in firmware images into a real module.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "front/AdapterSession.h"
#include "front/BenchLogic.h"

namespace nalvik::front {

struct TProgramOptions {
    bool Simulate = false;  // --simulate: the simulated adapter and main module
    std::string Port;       // --port PATH: the serial device at PATH
    std::string Serial;     // --serial SN: the adapter with that USB serial number
    // --bench-port PATH, repeated: adapters' serial devices for the window of several modules,
    // besides those it finds
    std::vector<std::string> BenchPorts;
    bool AllowTestImages = false;  // --allow-test-images
    std::string ScreenshotDir;     // hidden --screenshot-dir DIR, for scripts/screenshots
};

struct TParsedOptions {
    std::optional<TProgramOptions> Options;  // empty: exit with ExitCode
    int ExitCode = 0;
    std::string Output;  // the help (exit code 0) or the error, for the terminal
};

TParsedOptions ParseProgramOptions(int argc, const char* const* argv);

// The adapter session's choice: with --simulate, a world whose other units speak now and then,
// as on a real bus, at the real line's speed (screenshots do not wait for it).
TAdapterChoice AdapterChoice(const TProgramOptions& options);

// How the window of several modules runs nalvik-flash: beside this program (windowProgram), on
// the simulated module too with --simulate, writing stand-in images into real modules too with
// --allow-test-images.
TBenchSetup BenchSetup(const TProgramOptions& options, const std::string& windowProgram);

}  // namespace nalvik::front
