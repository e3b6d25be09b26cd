// The station's database on real SQLite files: every field kept, the filters, the counts, the
// schema's version, the jobs that a crash left running, and a damaged file set aside.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <thread>

#include "records/DataFolder.h"
#include "records/RunningLock.h"
#include "tests/records/RecordsFixture.h"

using namespace nalvik::records;
using namespace nalvik::records::test;

namespace {

using TJobStoreTest = TRecordsFolder;

// Runs SQL over a plain SQLite connection, past TJobStore, to put the file into a state of the
// test's choosing. The file is made if it does not exist. A failed ASSERT here ends this helper,
// not the test that called it.
void Execute(const std::filesystem::path& database, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(PathText(database).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(TJobStoreTest, KeepsEveryFieldOfAJobAndWritesItAgainWithoutDoubling) {
    TJob job = Finished("program", TJobOutcome::Running);
    job.UtcOffsetMinutes = 180;
    // A job still running has no duration yet. The first write must accept the empty value and the
    // second must fill it in.
    job.DurationMs.reset();
    job.Station = "bench-2";
    job.User = "мастер";
    job.ProgramVersion = "1.0.0";
    job.Adapter = "FT5XQ1";
    job.AdapterBackend = "ftdi";
    job.Board = "V17";
    job.VersionBefore = "01.0A";
    job.VersionAfter = "01.0C";
    job.ImageBoard = "V17";
    job.ImageSha256 = std::string(64, 'a');
    job.ImageStandIn = true;
    job.FactoryOutputs = true;
    // Cyrillic letters and quotation marks must come back exactly as they went in, neither changed
    // in encoding nor taken as part of the SQL.
    job.Reason = "Программирование закончено; ещё \"кавычки\"";
    job.BlocksMended = 3;
    job.ModuleState = TModuleState::UpdateBegun;
    {
        TJobStore store(Database);
        TStoreProblem problem;
        ASSERT_TRUE(store.Open(problem)) << problem.Detail;
        std::string whyNot;
        ASSERT_TRUE(store.Write(job, whyNot)) << whyNot;
        // The Id stays the same, so this second write must update the row: the fields changed here
        // get new values, and the others must survive.
        job.Outcome = TJobOutcome::Done;
        job.DurationMs = 61'500;
        job.ModuleState = TModuleState::Committed;
        ASSERT_TRUE(store.Write(job, whyNot)) << whyNot;
    }
    // The store is closed by now, so what is read comes from the database and not from the object
    // that wrote it.
    const std::vector<TJob> jobs = All();
    ASSERT_EQ(jobs.size(), 1u);
    const TJob& read = jobs[0];
    EXPECT_EQ(read.Id, job.Id);
    EXPECT_EQ(read.StartedMs, job.StartedMs);
    EXPECT_EQ(read.UtcOffsetMinutes, 180);
    EXPECT_EQ(read.DurationMs, 61'500);
    // Pointers to members let one loop compare all these texts. A text field added to TJob is not
    // checked until it is listed here.
    for (auto field :
         {&TJob::Station, &TJob::User, &TJob::ProgramVersion, &TJob::FrontEnd,
          &TJob::AdapterBackend, &TJob::Adapter, &TJob::Command, &TJob::Board, &TJob::VersionBefore,
          &TJob::VersionAfter, &TJob::ImageBoard, &TJob::ImageSha256, &TJob::Reason})
        EXPECT_EQ(read.*field, job.*field);
    EXPECT_TRUE(read.ImageStandIn);
    EXPECT_TRUE(read.FactoryOutputs);
    EXPECT_EQ(read.Outcome, TJobOutcome::Done);
    EXPECT_EQ(read.BlocksMended, 3);
    EXPECT_EQ(read.ModuleState, TModuleState::Committed);
}

TEST_F(TJobStoreTest, FindsAndCountsWhatTheFilterTakesNewestFirst) {
    // The start times 1000 to 4000 are all different and serve as the jobs' names in the expected
    // lists below.
    std::vector<TJob> jobs = {Finished("program", TJobOutcome::Done, 1000),
                              Finished("program", TJobOutcome::Failed, 2000),
                              Finished("verify", TJobOutcome::Done, 3000),
                              Finished("query", TJobOutcome::Refused, 4000)};
    jobs[0].Board = jobs[1].Board = "V14";
    jobs[2].Board = jobs[3].Board = "V17";
    jobs[1].VersionAfter = "01.0C";
    jobs[3].VersionBefore = "01.0C";
    jobs[2].Adapter = "FT2";
    jobs[3].Station = "other";
    TJobStore store(Database);
    TStoreProblem problem;
    ASSERT_TRUE(store.Open(problem));
    std::string whyNot;
    for (const TJob& job : jobs) ASSERT_TRUE(store.Write(job, whyNot)) << whyNot;

    // Makes a filter with one condition and leaves the other fields at their defaults, which take
    // every job, as the "all" case shows.
    const auto with = [](auto set) {
        TJobFilter filter;
        set(filter);
        return filter;
    };
    struct TCase {
        const char* Name;
        TJobFilter Filter;
        std::vector<std::int64_t> Started;
    };
    // The lower time limit is included and the upper one is not: since 2000 keeps the job of 2000,
    // until 3000 drops the job of 3000. A version matches on either side of the update: "01.0C"
    // finds job 4000 by its version before and job 2000 by its version after.
    const std::vector<TCase> cases = {
        {"all", {}, {4000, 3000, 2000, 1000}},
        {"since", with([](TJobFilter& f) { f.SinceMs = 2000; }), {4000, 3000, 2000}},
        {"until, not included", with([](TJobFilter& f) { f.UntilMs = 3000; }), {2000, 1000}},
        {"board", with([](TJobFilter& f) { f.Board = "V14"; }), {2000, 1000}},
        {"version before or after", with([](TJobFilter& f) { f.Version = "01.0C"; }), {4000, 2000}},
        {"outcome", with([](TJobFilter& f) { f.Outcome = TJobOutcome::Done; }), {3000, 1000}},
        {"adapter", with([](TJobFilter& f) { f.Adapter = "FT2"; }), {3000}},
        {"station", with([](TJobFilter& f) { f.Station = "other"; }), {4000}},
        {"newest two", with([](TJobFilter& f) { f.Limit = 2; }), {4000, 3000}},
        {"nothing", with([](TJobFilter& f) { f.Board = "V99"; }), {}},
    };
    for (const TCase& c : cases) {
        const auto found = store.Find(c.Filter, whyNot);
        ASSERT_TRUE(found) << whyNot;
        std::vector<std::int64_t> started;
        for (const TJob& job : *found) started.push_back(job.StartedMs);
        // The vectors are compared in order, so this checks newest first as well as which jobs
        // were found.
        EXPECT_EQ(started, c.Started) << c.Name;
    }
    // The limit of 4000 leaves out the refused job. That leaves 1000 and 3000 as Done and 2000 as
    // Failed, and an outcome without jobs has no entry in the map, not a zero.
    const auto counts = store.Count(with([](TJobFilter& f) { f.UntilMs = 4000; }), whyNot);
    ASSERT_TRUE(counts) << whyNot;
    EXPECT_EQ(*counts,
              (std::map<TJobOutcome, int>{{TJobOutcome::Done, 2}, {TJobOutcome::Failed, 1}}));
}

TEST_F(TJobStoreTest, MarksInterruptedOnlyTheJobsThatNoProgramHolds) {
    TJob crashed = Finished("program", TJobOutcome::Running, 1000);
    TJob live = Finished("program", TJobOutcome::Running, 2000);
    TJob elsewhere = Finished("program", TJobOutcome::Running, 3000);
    elsewhere.Station = "another station";
    {
        TJobStore store(Database);
        TStoreProblem problem;
        ASSERT_TRUE(store.Open(problem));
        std::string whyNot;
        // All three are written as running and the store is closed, which is how a crash would
        // leave them.
        for (const TJob& job : {crashed, live, elsewhere}) ASSERT_TRUE(store.Write(job, whyNot));
    }
    // Stands in for the program still running the live job. The lock goes by the job's Id and must
    // stay held while All reads the jobs below, or this job would look crashed too.
    const TRunningLock held(Database.string() + ".running", live.Id);
    ASSERT_TRUE(held.Held());
    std::map<std::string, TJobOutcome> outcomes;
    for (const TJob& job : All()) outcomes[job.Id] = job.Outcome;
    EXPECT_EQ(outcomes[crashed.Id], TJobOutcome::Interrupted);
    EXPECT_EQ(outcomes[live.Id], TJobOutcome::Running);
    // Another station's database copy is not this station's to judge.
    EXPECT_EQ(outcomes[elsewhere.Id], TJobOutcome::Running);
}

TEST_F(TJobStoreTest, BringsAnEmptyDatabaseToItsSchemaAndRefusesANewerOne) {
    // Version 0 is what SQLite gives a database that nobody has numbered, so the store must take
    // it as one without a schema yet.
    Execute(Database, "PRAGMA user_version=0");
    EXPECT_TRUE(All().empty());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(PathText(Database).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* version = nullptr;
    // Asked over a plain connection, so the number is the one in the file, not what the store
    // believes.
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr);
    ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(version, 0), TJobStore::SchemaVersion());
    // sqlite3_close refuses to close a connection that still has an unfinished statement, so the
    // statement goes first.
    sqlite3_finalize(version);
    sqlite3_close(db);

    // One above the schema this program knows, as a later program would leave it.
    Execute(Database, "PRAGMA user_version=" + std::to_string(TJobStore::SchemaVersion() + 1));
    TJobStore store(Database);
    TStoreProblem problem;
    EXPECT_FALSE(store.Open(problem));
    EXPECT_NE(problem.Detail.find("newer"), std::string::npos) << problem.Detail;
    // Kept as it was, not set aside: a newer program's records are not damage.
    EXPECT_TRUE(std::filesystem::exists(Database));
}

// Reads in binary so that the bytes compare exactly, with no line ends translated. A file that
// cannot be opened gives an empty string, which fails against the garbage expected.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(TJobStoreTest, SetsADamagedFileAsideUntouchedAndBeginsANewOne) {
    const std::string garbage(5000, '\x5a');
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the store opens it. They lack the header that every SQLite database begins with.
    std::ofstream(Database, std::ios::binary) << garbage;
    TStoreProblem problem;
    std::string firstAside;
    {
        TJobStore store(Database);
        // Open returns true and still fills in the problem: the store is usable, and the caller
        // learns where the damaged file went. The write below proves the new database works.
        ASSERT_TRUE(store.Open(problem)) << problem.Detail;
        EXPECT_EQ(problem.Kind, TStoreProblem::TKind::SetAside);
        firstAside = problem.SetAsidePath;
        EXPECT_EQ(Contents(firstAside), garbage);
        std::string whyNot;
        EXPECT_TRUE(store.Write(Finished("query", TJobOutcome::Done), whyNot)) << whyNot;
    }

    // Damaged again within the same second: a name of its own, the first one kept.
    const std::string other(3000, '\x33');
    std::ofstream(Database, std::ios::binary | std::ios::trunc) << other;
    // A write-ahead log left beside the file would belong to the database just overwritten.
    // Removing a file that is not there is no error.
    std::filesystem::remove(Database.string() + "-wal");
    TJobStore again(Database);
    ASSERT_TRUE(again.Open(problem)) << problem.Detail;
    EXPECT_EQ(problem.Kind, TStoreProblem::TKind::SetAside);
    EXPECT_NE(problem.SetAsidePath, firstAside);
    EXPECT_EQ(Contents(problem.SetAsidePath), other);
    // The first file still holds its own bytes, so setting the second one aside neither replaced
    // it nor added to it.
    EXPECT_EQ(Contents(firstAside), garbage);
}

}  // namespace
