// The jobs of a window program: each programming run and mode query that opens the adapter is
// one job, begun before the run and ended with what it returned and showed, written to the
// station's records as the command line's are. A record that cannot be written never reaches
// the run: the person is told once, by a line in the log after the run.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "front/JobRecording.h"
#include "records/JobRecorder.h"

namespace nalvik::front {

class TWindowJobs {
public:
    // database: the station's (empty: none is kept); adapter: as the jobs name it.
    TWindowJobs(std::filesystem::path database, TJobAdapter adapter);

    // Where the log line that tells of a problem goes.
    void SetTell(std::function<void(const std::string&)> tell) { Tell = std::move(tell); }
    // Called with true as a job begins and false once it has ended and been written (the
    // journal's button off meanwhile, today's counts read again after).
    void SetRunObserver(std::function<void(bool running)> observer) {
        RunObserver = std::move(observer);
    }

    // A run that reached the adapter begins: command "program" or "query".
    void Begin(const std::string& command, bool factoryOutputs);
    // What the run shows the person, as it shows it.
    void LogCleared();
    void LogLine(const std::string& text);
    void Shown(const std::string& questionOrError);
    // The run ended with what its job keeps (the duration measured here).
    void End(TJobEnd end);

private:
    records::TJobRecorder Recorder;
    TJobAdapter Adapter;
    std::function<void(const std::string&)> Tell;
    std::function<void(bool)> RunObserver;
    std::optional<records::TJob> Job;
    std::chrono::steady_clock::time_point Started;
    std::vector<std::string> Log;
    std::string LastShown;
    std::string Problem;  // to be told after the run
};

}  // namespace nalvik::front
