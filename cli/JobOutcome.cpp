/*
 * Translates what a run returned into the module state and outcome kept in its job record.
 */
#include "cli/JobRecording.h"

namespace nalvik::cli {

records::TModuleState ModuleStateAfter(const TProgramResult& result) {
    // Completion decides first, whatever Marked says; for the other outcomes Marked alone tells a
    // begun update from an untouched module.
    if (result.Outcome == TRunOutcome::Completed) return records::TModuleState::Committed;
    return result.Marked ? records::TModuleState::UpdateBegun : records::TModuleState::Untouched;
}

records::TJobOutcome JobOutcome(TRunOutcome outcome, bool matched) {
    using records::TJobOutcome;
    // There is no default label, so a compiler can warn when a new TRunOutcome is not handled
    // here.
    switch (outcome) {
        case TRunOutcome::Completed:
            return matched ? TJobOutcome::Done : TJobOutcome::Failed;
        case TRunOutcome::Stopped:
        case TRunOutcome::Cancelled:  // the person chose to stop at a question
            return TJobOutcome::Stopped;
        case TRunOutcome::Refused:
            return TJobOutcome::Refused;
        case TRunOutcome::None:
        case TRunOutcome::NoAdapter:
        case TRunOutcome::NoAnswer:
        case TRunOutcome::Failed:
            break;
    }
    return TJobOutcome::Failed;
}

}  // namespace nalvik::cli
