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
    // command: "query", "program", "verify", "read".
    TRecordedJob(const std::string& command, const TBackendChoice& backend, bool factoryOutputs,
                 TConsoleView& view);

    // The job's end, as front::QueryJobEnd and the others make it from what the run returned.
    void End(front::TJobEnd end);

private:
    records::TJob Job;
    TConsoleView& View;
    std::chrono::steady_clock::time_point Started;
};

// The shared server the jobs go to after each job (a libpq connection string or a service
// name); empty: the settings file's, if it names one.
void UseRecordsServer(const std::string& server);

}  // namespace nalvik::cli
