// The adapter options of a command as the command line parses them (--port, --serial, --simulate
// and the simulator's own options), and the choice that the adapter session takes from them.
#pragma once

#include <string>

#include "cli/SimCommandLine.h"
#include "front/AdapterSession.h"

namespace nalvik::cli {

struct TBackendChoice {
    std::string Port;    // --port PATH
    std::string Serial;  // --serial SN
    bool Simulate = false;
    TSimArgs Sim;
    // The hardware backends looked through: this system's (a test gives rows over a fake tree).
    TBackendTable Hardware = PlatformBackends();
};

front::TAdapterChoice AdapterChoice(const TBackendChoice& backend);

}  // namespace nalvik::cli
