// A job database of its own in a fresh folder for each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "records/JobRecorder.h"

namespace nalvik::records::test {

// The folder's name comes from the suite and test names, so it is the same in each run. Database
// is only a path until a store opens it, and a derived fixture may point it elsewhere after this
// SetUp.
class TRecordsFolder : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        Folder = std::filesystem::path(testing::TempDir()) /
                 (std::string("records-") + info->test_suite_name() + "-" + info->name());
        // What an earlier run of the same test left would otherwise be counted among this run's
        // jobs.
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        Database = Folder / "jobs.sqlite";
    }

    // A finished job of the command with the outcome, started at startedMs.
    static TJob Finished(const std::string& command, TJobOutcome outcome,
                         std::int64_t startedMs = 1'800'000'000'000) {
        // StartingJob fills the fields not set below.
        TJob job = StartingJob();
        job.StartedMs = startedMs;
        job.Command = command;
        job.FrontEnd = "nalvik-flash";
        job.AdapterBackend = "sim";
        job.Outcome = outcome;
        job.DurationMs = 1234;
        job.ModuleState = TModuleState::Untouched;
        return job;
    }

    // Opens the database anew at each call, so it returns what is on disk by then, jobs of other
    // processes included. A failed open or search fails the test without ending it.
    std::vector<TJob> All() {
        TJobStore store(Database);
        TStoreProblem problem;
        EXPECT_TRUE(store.Open(problem)) << problem.Detail;
        std::string whyNot;
        auto jobs = store.Find({}, whyNot);
        EXPECT_TRUE(jobs) << whyNot;
        return jobs.value_or(std::vector<TJob>{});
    }

    std::filesystem::path Folder;
    std::filesystem::path Database;
};

}  // namespace nalvik::records::test
