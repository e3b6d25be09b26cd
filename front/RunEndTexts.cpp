/*
 * Joins two independent phrases: how the run ended, chosen by its outcome, and the state of the
 * module, chosen by its mark alone.
 */
#include "front/RunEndTexts.h"

#include "front/WindowTexts.h"

namespace nalvik::front {

std::string HowTheRunEnded(const TProgramResult& result) {
    const char* how = texts::RunFailed();
    switch (result.Outcome) {
        case TRunOutcome::Stopped:
            how = texts::RunStopped();
            break;
        case TRunOutcome::Cancelled:
            how = texts::RunCancelled();
            break;
        case TRunOutcome::NoAnswer:
            how = texts::RunUnanswered();
            break;
        case TRunOutcome::Refused:
            how = texts::RunRefused();
            break;
        // A completed run would land here too and read as failed, so a caller must leave those
        // out.
        default:
            break;
    }
    return std::string(how) + (result.Marked ? texts::ModuleAwaitsRun() : texts::ModuleUnchanged());
}

}  // namespace nalvik::front
