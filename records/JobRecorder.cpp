#include "records/JobRecorder.h"

#include <chrono>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "records/DataFolder.h"
#include "records/System.h"

namespace nalvik::records {

TJobRecorder::TJobRecorder(std::filesystem::path database, TTell tell,
                           std::chrono::milliseconds busyWait)
    : Database(database), Store(std::move(database), busyWait), TellProblem(std::move(tell)) {}

void TJobRecorder::Begin(const TJob& job) {
    if (!Database.empty())
        Held[job.Id] = std::make_unique<TRunningLock>(Store.LockFolder(), job.Id);
    Unwritten[job.Id] = job;
    WriteWaiting();
}

void TJobRecorder::End(const TJob& job) {
    Unwritten[job.Id] = job;
    WriteWaiting();
    // Released only now: another program must not find it "running" and unheld before its end
    // is written.
    Held.erase(job.Id);
}

void TJobRecorder::WriteWaiting() {
    if (!Store.IsOpen()) {
        TStoreProblem problem;
        const bool opened = Store.Open(problem);
        if (problem.Kind != TStoreProblem::TKind::None) Tell(problem);
        // Nowhere to keep them, now or later: none is kept in memory either.
        if (problem.Kind == TStoreProblem::TKind::NoFolder) Unwritten.clear();
        if (!opened) return;
    }
    for (auto it = Unwritten.begin(); it != Unwritten.end();) {
        std::string whyNot;
        if (!Store.Write(it->second, whyNot)) {
            Tell({TStoreProblem::TKind::CannotWrite, PathText(Database), whyNot, ""});
            return;
        }
        it = Unwritten.erase(it);
    }
}

std::optional<int> TJobRecorder::Forward(TServerLink& server, std::string& whyNot) {
    if (!Store.IsOpen()) {
        whyNot = "the station's records are not open";
        return std::nullopt;
    }
    return ForwardJobs(Store, server, whyNot);
}

void TJobRecorder::Tell(const TStoreProblem& problem) {
    // A damaged database set aside is news each time; a failing write is told once.
    if (problem.Kind != TStoreProblem::TKind::SetAside && std::exchange(Told, true)) return;
    if (TellProblem) TellProblem(problem);
}

TJob StartingJob() {
    TJob job;
    job.Id = NewJobId();
    const auto now = std::chrono::system_clock::now();
    job.StartedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    job.UtcOffsetMinutes = UtcOffsetMinutes(seconds);
    job.Station = StationName();
    job.User = AccountName();
    return job;
}

}  // namespace nalvik::records
