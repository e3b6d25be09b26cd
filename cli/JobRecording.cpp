/*
 * Keeps the record of one command's job from its beginning to its end and then passes records on
 * to a shared server, if one is named. The constructor begins the job and starts the clock; End
 * fills in duration, log and outcome, stores the job on the station and only then tries the
 * server. All jobs share one recorder, and UseRecordsServer has to run before End for a server to
 * be used.
 */
#include "cli/JobRecording.h"

#include "cli/JobTexts.h"
#include "records/DataFolder.h"
#include "records/JobRecorder.h"
#include "records/ServerLink.h"
#include "texts/Translation.h"

namespace nalvik::cli {

namespace {

std::string& RecordsServer() {
    static std::string server;
    return server;
}

// One recorder for the whole program, telling through the view of the first job.
records::TJobRecorder& Recorder(TConsoleView& view) {
    // Built at the first call only, so the callback keeps the view passed then and ignores later
    // ones. That view must outlive every later use of the recorder.
    static records::TJobRecorder recorder(
        records::StationDatabase(), [&view](const records::TStoreProblem& problem) {
            view.Note("nalvik-flash: " + StoreProblemText(problem));
        });
    return recorder;
}

}  // namespace

void UseRecordsServer(const std::string& server) {
    RecordsServer() = server.empty() ? records::ServerFromSettings() : server;
}

TRecordedJob::TRecordedJob(const std::string& command, const TBackendChoice& backend,
                           bool factoryOutputs, TConsoleView& view)
    : Job(front::NewJob("nalvik-flash", command, front::JobAdapterOf(AdapterChoice(backend)),
                        factoryOutputs)),
      View(view),
      Started(std::chrono::steady_clock::now()) {
    Recorder(View).Begin(Job);
}

void TRecordedJob::End(front::TJobEnd end) {
    // The steady clock is used because a change of the system time during the run would falsify
    // the duration.
    end.Duration = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - Started);
    front::EndJob(Job, end, View.LogLines(), View.LastQuestionOrError());
    Recorder(View).End(Job);
    if (RecordsServer().empty()) return;
    if (!records::ServerClientBuilt()) {
        View.Note("nalvik-flash: " + NoServerClientText());
        return;
    }
    // After the run: a server away costs at most its connection's time limit, and loses nothing.
    records::TServerLink server(RecordsServer());
    // A refusal ends in a note only. End returns nothing, so the command's exit status does not
    // depend on the server.
    std::string whyNot;
    if (!Recorder(View).Forward(server, whyNot))
        View.Note("nalvik-flash: " + Tr("the records server cannot take the jobs now ({1}); they "
                                        "wait on this station and go with a later job",
                                        {whyNot}));
}

}  // namespace nalvik::cli
