// What a front end records its jobs through. A job is written when it starts and again when it
// ends; a write that fails (the database cannot be opened, a full disk, locked past the wait)
// never reaches the run: the job is kept in memory and written at the recorder's next write,
// and the front end is told once, through the callback it gave, so that it tells the person in
// their language. Nothing here waits longer than the store's busy wait.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "records/Job.h"
#include "records/JobStore.h"
#include "records/RunningLock.h"
#include "records/ServerLink.h"

namespace nalvik::records {

class TJobRecorder {
public:
    using TTell = std::function<void(const TStoreProblem&)>;

    TJobRecorder(std::filesystem::path database, TTell tell,
                 std::chrono::milliseconds busyWait = std::chrono::milliseconds(1000));

    // The job as it starts (outcome Running): marked as held by this program, then written.
    void Begin(const TJob& job);
    // The job as it ended: written, and no longer held.
    void End(const TJob& job);

    // Sends the ended jobs that the server does not have yet; the number sent, or nothing with
    // the reason (they wait for the next time).
    std::optional<int> Forward(TServerLink& server, std::string& whyNot);

    // Jobs not yet written, kept in memory.
    std::size_t Waiting() const { return Unwritten.size(); }

private:
    void WriteWaiting();
    void Tell(const TStoreProblem& problem);

    std::filesystem::path Database;
    TJobStore Store;
    TTell TellProblem;
    bool Told = false;
    std::map<std::string, TJob> Unwritten;
    std::map<std::string, std::unique_ptr<TRunningLock>> Held;
};

// A job as the front end starts it: the identifier, the time and its offset, the station and
// the user filled in.
TJob StartingJob();

}  // namespace nalvik::records
