/*
 * Builds the record of one job. NewJob fills in what is known at the start, one of the JobEnd
 * functions reduces a run's result to a common TJobEnd, and EndJob writes that into the record.
 * None of the JobEnd functions here sets Duration, which EndJob reads, so it has to be filled in
 * between.
 */
#include "front/JobRecording.h"

#include "front/VersionLine.h"
#include "records/JobRecorder.h"
#include "records/Sha256.h"
#include "update/Boards.h"
#include "update/FirmwareImages.h"
#include "update/WrittenBytes.h"

namespace nalvik::front {

namespace {

// "05.30": the two bytes in hex, as the module's version line shows them.
std::string VersionText(const TFirmwareVersion& version) {
    // Five characters and the terminator fit in eight: the bytes 5 and 48 give "05.30".
    char text[8];
    std::snprintf(text, sizeof text, "%02X.%02X", version.Major, version.Minor);
    return text;
}

}  // namespace

// Simulation wins over a port and a port over a serial number. With none of them the result is
// "usb" with whatever Serial holds, even if empty.
TJobAdapter JobAdapterOf(const TAdapterChoice& choice) {
    if (choice.Simulate) return {"sim", ""};
    if (!choice.Port.empty()) return {"tty", choice.Port};
    return {"usb", choice.Serial};
}

records::TJob NewJob(const std::string& frontEnd, const std::string& command,
                     const TJobAdapter& adapter, bool factoryOutputs) {
    records::TJob job = records::StartingJob();
    job.ProgramVersion = NALVIK_PROGRAM_VERSION;
    job.FrontEnd = frontEnd;
    job.AdapterBackend = adapter.Backend;
    job.Adapter = adapter.Name;
    job.Command = command;
    job.FactoryOutputs = factoryOutputs;
    return job;
}

TJobEnd QueryJobEnd(TRunOutcome outcome, int board) {
    TJobEnd end;
    end.Outcome = outcome;
    end.Board = board;
    return end;
}

TJobEnd ProgramJobEnd(const TProgramResult& result, int board) {
    TJobEnd end = QueryJobEnd(result.Outcome, board);
    end.State = ModuleStateAfter(result);
    end.ImageUsed = true;
    end.VersionBefore = result.VersionBefore;
    end.VersionAfter = result.VersionAfter;
    end.BlocksMended = result.BlocksMended;
    return end;
}

TJobEnd VerifyJobEnd(const TVerifyResult& result) {
    TJobEnd end = QueryJobEnd(result.Outcome, result.Board);
    end.Matched = result.Differences.empty();
    end.ImageUsed = true;
    end.VersionBefore = result.VersionBefore;
    return end;
}

TJobEnd ReadJobEnd(const TReadResult& result, bool written) {
    TJobEnd end = QueryJobEnd(result.Outcome, result.Board);
    // A read that completed but whose result was not written is recorded as Failed, through
    // JobOutcome.
    end.Matched = written;
    end.VersionBefore = result.VersionBefore;
    return end;
}

void EndJob(records::TJob& job, const TJobEnd& end, const std::vector<std::string>& logLines,
            const std::string& lastQuestionOrError) {
    job.DurationMs = end.Duration.count();
    // Board 0 means none was identified, and the log lines below may still supply the name.
    if (end.Board != 0) job.Board = BoardName(end.Board);
    if (end.VersionBefore) job.VersionBefore = VersionText(*end.VersionBefore);
    if (end.VersionAfter) job.VersionAfter = VersionText(*end.VersionAfter);
    job.BlocksMended = end.BlocksMended;
    // The mode query identifies nothing: its version is the one of the line it wrote.
    for (const std::string& line : logLines) {
        std::string lineBoard, version;
        if (!ParseVersionLine(line, lineBoard, version)) continue;
        // Only blanks are filled, so a result's own version wins over the log, and the first
        // version line over later ones.
        if (job.VersionBefore.empty()) job.VersionBefore = version;
        if (job.Board.empty()) job.Board = lineBoard;
    }
    // A board without an image leaves the three image fields untouched.
    if (const TFlashImage* image = end.ImageUsed ? BoardImage(end.Board) : nullptr) {
        // The hash covers the bytes a run writes for this board and FactoryOutputs setting, so
        // NewJob's flag must be right by now.
        const std::vector<std::uint8_t> written = BytesARunWrites(end.Board, job.FactoryOutputs);
        job.ImageBoard = job.Board;
        job.ImageSha256 = records::Sha256Hex(written.data(), written.size());
        job.ImageStandIn = IsStandInImage(*image);
    }
    job.Outcome = JobOutcome(end.Outcome, end.Matched);
    // The last question or error explains any job that is not Done. A Done job, or one without
    // such a text, takes the last log line, or nothing if there is none.
    job.Reason = job.Outcome != records::TJobOutcome::Done && !lastQuestionOrError.empty()
                     ? lastQuestionOrError
                 : logLines.empty() ? ""
                                    : logLines.back();
    job.ModuleState = end.State;
}

records::TModuleState ModuleStateAfter(const TProgramResult& result) {
    if (result.Outcome == TRunOutcome::Completed) return records::TModuleState::Committed;
    // Marked separates a module whose update had begun from one left as it was.
    return result.Marked ? records::TModuleState::UpdateBegun : records::TModuleState::Untouched;
}

records::TJobOutcome JobOutcome(TRunOutcome outcome, bool matched) {
    using records::TJobOutcome;
    switch (outcome) {
        case TRunOutcome::Completed:
            // Completing is not enough: a verify that ran to its end but found differences is
            // Failed.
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

}  // namespace nalvik::front
