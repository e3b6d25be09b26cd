// The Windows build keeps no job records (records/ is left out of it: no SQLite source to build
// in); a job there is neither begun nor ended anywhere.
#include "cli/JobRecording.h"

#include "cli/Commands.h"
#include "cli/JobsCommand.h"
#include "cli/Translation.h"

namespace nalvik::cli {

TRecordedJob::TRecordedJob(const std::string&, const TBackendChoice&, bool, bool imageUsed,
                           TConsoleView& view)
    : ImageUsed(imageUsed), View(view) {}

void TRecordedJob::End(TRunOutcome, int, records::TModuleState, bool) {}

void UseRecordsServer(const std::string&) {}

int RunJobs(const TJobsArgs&, TConsoleView& view) {
    view.Note("nalvik-flash: " + Tr("this build keeps no job records"));
    return ExitUsage;
}

}  // namespace nalvik::cli
