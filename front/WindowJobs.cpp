/*
 * Collects what a run shows between Begin and End and hands it to the recorder as one job. Log and
 * LastShown start afresh with each job, so lines added between runs do not enter a record.
 */
#include "front/WindowJobs.h"

#include <utility>

#include "front/JournalTexts.h"

namespace nalvik::front {

TWindowJobs::TWindowJobs(std::filesystem::path database, TJobAdapter adapter)
    : Recorder(std::move(database),
               [this](const records::TStoreProblem& problem) {
                   // Said after the run: a line now would be cleared with the log as it starts.
                   Problem = texts::StoreProblemText(problem);
               }),
      Adapter(std::move(adapter)) {}

void TWindowJobs::Begin(const std::string& command, bool factoryOutputs) {
    Job = NewJob("nalvik-programmer", command, Adapter, factoryOutputs);
    Started = std::chrono::steady_clock::now();
    Log.clear();
    LastShown.clear();
    Recorder.Begin(*Job);
    if (RunObserver) RunObserver(true);
}

void TWindowJobs::LogCleared() {
    Log.clear();
}

void TWindowJobs::LogLine(const std::string& text) {
    Log.push_back(text);
}

void TWindowJobs::Shown(const std::string& questionOrError) {
    LastShown = questionOrError;
}

void TWindowJobs::End(TJobEnd end) {
    // With no job begun there is nothing to end, so a second End does nothing.
    if (!Job) return;
    end.Duration = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - Started);
    EndJob(*Job, end, Log, LastShown);
    Recorder.End(*Job);
    Job.reset();
    // Emptied as it is told, so one problem is told once; while Tell is not set, it waits for a
    // later End.
    if (!Problem.empty() && Tell) Tell(std::exchange(Problem, {}));
    if (RunObserver) RunObserver(false);
}

}  // namespace nalvik::front
