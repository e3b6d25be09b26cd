// The job record of a command that reaches a module: begun once the adapter is open (and a
// program run confirmed), ended with what the run returned. Recording never changes the run:
// a record that cannot be written is said once, as a note, and the command goes on.
#pragma once

#include <chrono>
#include <string>

#include "cli/BackendChoice.h"
#include "cli/ConsoleView.h"
#include "front/JobRecording.h"
#include "records/Job.h"
#include "update/RunResults.h"

namespace nalvik::cli {

class TRecordedJob {
public:
    // command: "query", "program", "verify", "read"; imageUsed: the run writes or compares an
    // image (program, verify).
    TRecordedJob(const std::string& command, const TBackendChoice& backend, bool factoryOutputs,
                 bool imageUsed, TConsoleView& view);

    // The job's end. board: the board code the run identified (0: none); matched: false where
    // the run completed but its answer is no (verify found differences).
    void End(TRunOutcome outcome, int board, records::TModuleState state, bool matched = true);

private:
    records::TJob Job;
    bool ImageUsed;
    TConsoleView& View;
    std::chrono::steady_clock::time_point Started;
};

// The shared server the jobs go to after each job (a libpq connection string or a service
// name); empty: the settings file's, if it names one.
void UseRecordsServer(const std::string& server);

using front::ModuleStateAfter;

}  // namespace nalvik::cli
