// The recorder never stands in a run's way: whatever keeps the database from being written, the
// job waits in memory, the front end is told once, and the job is written when it can be.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "tests/records/RecordsFixture.h"

using namespace nalvik::records;
using namespace nalvik::records::test;
using namespace std::chrono_literals;

namespace {

class TJobRecorderTest : public TRecordsFolder {
protected:
    // The recorder takes the value Database has at this call, so a test that moves the database
    // must do so first. Problems reported to the callback gather in Told, in order.
    TJobRecorder Recorder(std::chrono::milliseconds wait = 1000ms) {
        return TJobRecorder(
            Database, [this](const TStoreProblem& problem) { Told.push_back(problem); }, wait);
    }

    std::vector<TStoreProblem> Told;
};

TEST_F(TJobRecorderTest, WritesTheStartAndTheEndOfAJob) {
    TJobRecorder recorder = Recorder();
    TJob job = Finished("program", TJobOutcome::Running);
    recorder.Begin(job);
    // Reading between Begin and End shows that the start is written at once, not held back until
    // the job ends. The single row after End shows that the end replaces the start instead of
    // adding a second job.
    ASSERT_EQ(All().size(), 1u);
    EXPECT_EQ(All()[0].Outcome, TJobOutcome::Running);
    job.Outcome = TJobOutcome::Done;
    recorder.End(job);
    ASSERT_EQ(All().size(), 1u);
    EXPECT_EQ(All()[0].Outcome, TJobOutcome::Done);
    EXPECT_TRUE(Told.empty());
}

// A folder that cannot be written: made read-only where the test is not root (root writes
// anyway), a path through a plain file where it is.
TEST_F(TJobRecorderTest, KeepsTheJobWhileTheFolderCannotBeWrittenAndTellsOnce) {
    // Permission bits do not stop root, but a plain file in the middle of a path stops every
    // account, as no folder can be made below it.
    const bool root = ::geteuid() == 0;
    const std::filesystem::path blocked = Folder / "blocked";
    if (root) {
        std::ofstream(blocked) << "a file where a folder should be";
        Database = blocked / "jobs.sqlite";
    } else {
        std::filesystem::create_directories(blocked);
        ::chmod(blocked.c_str(), 0500);
        Database = blocked / "jobs.sqlite";
    }
    TJobRecorder recorder = Recorder();
    TJob first = Finished("query", TJobOutcome::Running);
    recorder.Begin(first);
    first.Outcome = TJobOutcome::Done;
    recorder.End(first);
    // A start time later than the first job's puts this job at the front of the list read back
    // below.
    TJob second = Finished("verify", TJobOutcome::Running, 1'900'000'000'000);
    recorder.Begin(second);
    // One finished job and one still running wait together, although the front end heard of the
    // problem once.
    EXPECT_EQ(recorder.Waiting(), 2u);
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told[0].Kind, TStoreProblem::TKind::CannotOpen);

    if (root)
        std::filesystem::remove(blocked);
    else
        ::chmod(blocked.c_str(), 0700);
    // The first job gets no further call of its own: ending the second must write both, which
    // empties the queue.
    second.Outcome = TJobOutcome::Failed;
    recorder.End(second);
    EXPECT_EQ(recorder.Waiting(), 0u);
    const std::vector<TJob> jobs = All();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].Outcome, TJobOutcome::Failed);
    EXPECT_EQ(jobs[1].Outcome, TJobOutcome::Done);
    EXPECT_EQ(Told.size(), 1u);
}

TEST_F(TJobRecorderTest, KeepsTheJobWhileAnotherProgramHoldsTheDatabasePastTheWait) {
    // With the file and its tables already there, the lock taken below is what stands in the way,
    // and the problem is CannotWrite rather than CannotOpen.
    All();  // the database made
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Database.c_str(), &other), SQLITE_OK);
    // An exclusive transaction shuts out other writers until its COMMIT. The recorder's wait of 50
    // ms keeps Begin from holding up the test for the default second.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    TJobRecorder recorder = Recorder(50ms);
    TJob job = Finished("program", TJobOutcome::Running);
    recorder.Begin(job);
    EXPECT_EQ(recorder.Waiting(), 1u);
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told[0].Kind, TStoreProblem::TKind::CannotWrite);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    job.Outcome = TJobOutcome::Stopped;
    recorder.End(job);
    EXPECT_EQ(recorder.Waiting(), 0u);
    ASSERT_EQ(All().size(), 1u);
    EXPECT_EQ(All()[0].Outcome, TJobOutcome::Stopped);
}

// A full disk, as the file system tells it to the writer: the file may not grow.
TEST_F(TJobRecorderTest, KeepsTheJobWhileTheDiskIsFull) {
    All();
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // Growing a file past the limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // leaves the write to fail with an error that SQLite can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = before;
    // Only the soft limit drops; the hard one stays, so the process may raise the soft limit again
    // without special rights.
    full.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &full);
    TJobRecorder recorder = Recorder();
    TJob job = Finished("program", TJobOutcome::Running);
    recorder.Begin(job);
    // Counted while the limit holds but checked after it is lifted, since a failure message may
    // itself have to go to a file.
    const std::size_t waitingWhileFull = recorder.Waiting();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(waitingWhileFull, 1u);
    ASSERT_EQ(Told.size(), 1u);
    job.Outcome = TJobOutcome::Done;
    recorder.End(job);
    EXPECT_EQ(recorder.Waiting(), 0u);
    ASSERT_EQ(All().size(), 1u);
    EXPECT_EQ(All()[0].Outcome, TJobOutcome::Done);
}

// Programs recording at once, each its own connection: no job lost, none torn.
TEST_F(TJobRecorderTest, SeveralRecordersAtOnceLoseNothing) {
    All();
    constexpr int Recorders = 4, JobsEach = 40;
    std::vector<std::thread> threads;
    std::atomic<int> kept{0};
    for (int r = 0; r < Recorders; ++r)
        threads.emplace_back([&, r] {
            // Four writers take turns at one file, so each may wait up to 5 seconds rather than
            // give up on a short lock. The callback is empty, as problems show in the count of
            // waiting jobs.
            TJobRecorder recorder(Database, {}, 5000ms);
            for (int i = 0; i < JobsEach; ++i) {
                // Start times do not collide: recorder 2 gives 2000 to 2039, recorder 3 begins at
                // 3000.
                TJob job = Finished("program", TJobOutcome::Running, 1000 * r + i);
                job.Adapter = "A" + std::to_string(r);
                recorder.Begin(job);
                job.Outcome = TJobOutcome::Done;
                // A long text of one letter ties the row to its recorder, so a row mixed from two
                // writers would show.
                job.Reason = std::string(2000, static_cast<char>('a' + r));
                recorder.End(job);
            }
            kept += static_cast<int>(recorder.Waiting());
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(kept, 0);
    const std::vector<TJob> jobs = All();
    ASSERT_EQ(jobs.size(), static_cast<std::size_t>(Recorders * JobsEach));
    for (const TJob& job : jobs) {
        EXPECT_EQ(job.Outcome, TJobOutcome::Done);
        // The digit in the adapter's name gives back the letter: for "A2", 'a' + '2' - '0' is 'c',
        // the letter recorder 2 wrote.
        EXPECT_EQ(job.Reason, std::string(2000, static_cast<char>('a' + job.Adapter[1] - '0')));
    }
}

}  // namespace
