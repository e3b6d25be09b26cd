// The station's job records: one SQLite database (WAL, so that readers never wait for a writer),
// shared by every program of the station that records at once. Every write is one short
// transaction that writes a job's whole row, keyed by the job's identifier, so that writing a
// job again (a retry, the end after the start) never doubles it and no reader sees half a job.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/Job.h"

struct sqlite3;

namespace nalvik::records {

// What the listing of jobs asks for; empty fields take everything.
struct TJobFilter {
    std::optional<std::int64_t> SinceMs, UntilMs;  // started at or after Since, before Until
    std::string Board;
    std::string Version;  // before or after
    std::optional<TJobOutcome> Outcome;
    std::string Adapter;  // the serial number or port
    std::string Station;
    std::size_t Limit = 0;     // the newest this many; 0: all
    bool Unforwarded = false;  // only ended jobs that the shared server does not have yet
};

// Why the store cannot be used, in words for the front end to put into the person's language.
struct TStoreProblem {
    enum class TKind {
        None,
        NoFolder,     // no data folder: no home, no XDG_DATA_HOME; the station keeps no records
        CannotOpen,   // folder missing and not makeable, read-only, not a database we can read
        CannotWrite,  // a full disk, locked past the wait, an input/output error
        SetAside,     // the database was damaged: kept under SetAsidePath, a new one made
    };
    TKind Kind = TKind::None;
    std::string Path;
    std::string Detail;  // the system's or SQLite's words
    std::string SetAsidePath;
};

class TJobStore {
public:
    // file: the database; busyWait: how long a write waits for another program's transaction.
    explicit TJobStore(std::filesystem::path file,
                       std::chrono::milliseconds busyWait = std::chrono::milliseconds(1000));
    ~TJobStore();
    TJobStore(const TJobStore&) = delete;
    TJobStore& operator=(const TJobStore&) = delete;

    // Opens the database, making its folder and itself, bringing its schema to this program's
    // version, setting a damaged file aside (problem says so, and the store is then open), and
    // marking the jobs of this station that no live program runs any more as interrupted.
    // False with the problem when it cannot be used.
    bool Open(TStoreProblem& problem);
    bool IsOpen() const { return Db != nullptr; }

    // Writes the job's whole row (made or replaced); false with SQLite's words.
    bool Write(const TJob& job, std::string& whyNot);

    // The jobs the filter takes, newest first.
    std::optional<std::vector<TJob>> Find(const TJobFilter& filter, std::string& whyNot);
    // How many jobs the filter takes, per outcome (its Limit is ignored).
    std::optional<std::map<TJobOutcome, int>> Count(const TJobFilter& filter, std::string& whyNot);

    // The job, as it was read, is on the shared server.
    bool MarkForwarded(const TJob& job, std::string& whyNot);

    // The folder of the running jobs' locks (see RunningLock.h).
    std::filesystem::path LockFolder() const;
    // The schema version this program writes.
    static int SchemaVersion();

private:
    bool OpenFile(std::string& whyNot, int& code);
    int ReadVersion();  // -1 when it cannot be read
    bool Migrate(std::string& whyNot, int& code);
    void MarkInterrupted();
    void Close();

    std::filesystem::path File;
    std::chrono::milliseconds BusyWait;
    sqlite3* Db = nullptr;
};

}  // namespace nalvik::records
