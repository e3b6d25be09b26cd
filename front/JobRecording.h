// What the front ends share in recording a job: its start (who, where, with which adapter) and
// its end, read from what the run returned and what it showed the person. The command line and
// the windows record the same fields the same way.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "front/AdapterSession.h"
#include "records/Job.h"
#include "update/RunResults.h"

namespace nalvik::front {

// The adapter as a job names it: the backend ("sim", "tty" for a serial port, "usb") and the
// port or the serial number asked for (empty when the adapter was found by its description).
struct TJobAdapter {
    std::string Backend;
    std::string Name;
};

// The adapter that the choice names, as its jobs name it.
TJobAdapter JobAdapterOf(const TAdapterChoice& choice);

// A job as a front end starts it. frontEnd: "nalvik-flash", "nalvik-programmer"; command:
// "query", "program", "verify", "read".
records::TJob NewJob(const std::string& frontEnd, const std::string& command,
                     const TJobAdapter& adapter, bool factoryOutputs);

// What a run ended with, for its job's end.
struct TJobEnd {
    TRunOutcome Outcome = TRunOutcome::None;
    int Board = 0;  // the board code that the run identified; 0: none
    records::TModuleState State = records::TModuleState::Untouched;
    bool Matched = true;     // false where the run completed but its answer is no (differences)
    bool ImageUsed = false;  // the run wrote or compared an image (program, verify)
    std::optional<TFirmwareVersion> VersionBefore;  // from the run's first identification
    std::optional<TFirmwareVersion> VersionAfter;   // from the commit's read-back
    std::optional<int> BlocksMended;                // a programming run's count
    std::chrono::milliseconds Duration{0};
};

// What each procedure returned, as its job's end (the duration left to the caller). board: the
// board code that the run identified (the mode query's and a programming run's results carry none).
TJobEnd QueryJobEnd(TRunOutcome outcome, int board);
TJobEnd ProgramJobEnd(const TProgramResult& result, int board);
TJobEnd VerifyJobEnd(const TVerifyResult& result);
// written: the bytes read reached their file.
TJobEnd ReadJobEnd(const TReadResult& result, bool written);

// Fills in the job's end: outcome, duration, board, the versions (before: the identification's,
// else the query's version line in the log), the blocks mended, the image with the SHA-256 of
// the bytes a run writes with the job's factory outputs, the reason as shown (the question or
// error that ended a run that did not complete, else the log's last line) and the module's state.
void EndJob(records::TJob& job, const TJobEnd& end, const std::vector<std::string>& logLines,
            const std::string& lastQuestionOrError);

// What a programming run left the module in.
records::TModuleState ModuleStateAfter(const TProgramResult& result);

// The job outcome that a run's outcome reads as.
records::TJobOutcome JobOutcome(TRunOutcome outcome, bool matched);

}  // namespace nalvik::front
