#include "cli/JobRecording.h"

#include <cstdio>

#include "cli/BenchRow.h"
#include "cli/JobTexts.h"
#include "cli/Translation.h"
#include "records/DataFolder.h"
#include "records/JobRecorder.h"
#include "records/Sha256.h"
#include "update/FirmwareImages.h"

namespace nalvik::cli {

namespace {

std::string& RecordsServer() {
    static std::string server;
    return server;
}

// One recorder for the whole program, telling through the view of the first job.
records::TJobRecorder& Recorder(TConsoleView& view) {
    static records::TJobRecorder recorder(
        records::StationDatabase(), [&view](const records::TStoreProblem& problem) {
            view.Note("nalvik-flash: " + StoreProblemText(problem));
        });
    return recorder;
}

std::string BoardName(int board) {
    char name[8];
    std::snprintf(name, sizeof name, "V%02X", static_cast<unsigned>(board) & 0xFF);
    return name;
}

const TFlashImage* ImageOf(int board) {
    return board == 0x14 ? &ImageV14 : board == 0x17 ? &ImageV17 : nullptr;
}

}  // namespace

void UseRecordsServer(const std::string& server) {
    RecordsServer() = server.empty() ? records::ServerFromSettings() : server;
}

TRecordedJob::TRecordedJob(const std::string& command, const TBackendChoice& backend,
                           bool factoryOutputs, bool imageUsed, TConsoleView& view)
    : Job(records::StartingJob()),
      ImageUsed(imageUsed),
      View(view),
      Started(std::chrono::steady_clock::now()) {
    Job.ProgramVersion = NALVIK_PROGRAM_VERSION;
    Job.FrontEnd = "nalvik-flash";
    Job.AdapterBackend = backend.Simulate ? "sim" : !backend.Port.empty() ? "tty" : "usb";
    Job.Adapter = !backend.Port.empty() ? backend.Port : backend.Serial;
    Job.Command = command;
    Job.FactoryOutputs = factoryOutputs;
    Recorder(View).Begin(Job);
}

void TRecordedJob::End(TRunOutcome outcome, int board, records::TModuleState state, bool matched) {
    Job.DurationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - Started)
                         .count();
    if (board != 0) Job.Board = BoardName(board);
    // The version line of the identification, where the run wrote one.
    for (const std::string& line : View.LogLines()) {
        std::string lineBoard, version;
        if (!ParseVersionLine(line, lineBoard, version)) continue;
        Job.VersionBefore = version;
        if (Job.Board.empty()) Job.Board = lineBoard;
    }
    if (const TFlashImage* image = ImageUsed ? ImageOf(board) : nullptr) {
        Job.ImageBoard = Job.Board;
        Job.ImageSha256 = records::Sha256Hex(image->data(), image->size());
        Job.ImageStandIn = IsStandInImage(*image);
    }
    Job.Outcome = JobOutcome(outcome, matched);
    // What the person was last shown: the question or error that ended a run, else its last
    // log line.
    const std::string& shown = View.LastQuestionOrError();
    Job.Reason = Job.Outcome != records::TJobOutcome::Done && !shown.empty() ? shown
                 : View.LogLines().empty()                                   ? ""
                                           : View.LogLines().back();
    Job.ModuleState = state;
    Recorder(View).End(Job);
    if (RecordsServer().empty()) return;
    // After the run: a server away costs at most its connection's time limit, and loses nothing.
    records::TServerLink server(RecordsServer());
    std::string whyNot;
    if (!Recorder(View).Forward(server, whyNot))
        View.Note("nalvik-flash: " + Tr("the records server cannot take the jobs now ({1}); they "
                                        "wait on this station and go with a later job",
                                        {whyNot}));
}

}  // namespace nalvik::cli
