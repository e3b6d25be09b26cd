/*
 * Copies the parsed adapter options into the session's own choice; simulator options are converted
 * only when simulation was asked for.
 */
#include "cli/BackendChoice.h"

namespace nalvik::cli {

front::TAdapterChoice AdapterChoice(const TBackendChoice& backend) {
    front::TAdapterChoice choice;
    choice.Port = backend.Port;
    choice.Serial = backend.Serial;
    if (backend.Simulate) choice.Simulate = MakeSimOptions(backend.Sim);
    choice.Hardware = backend.Hardware;
    return choice;
}

}  // namespace nalvik::cli
