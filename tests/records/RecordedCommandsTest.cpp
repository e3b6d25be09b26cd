// nalvik-flash records one job per command that reaches a module, read back from the station's
// database as the next program finds it: every outcome, a run killed outright, and several
// programs recording at once.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>

#include "records/DataFolder.h"
#include "records/Sha256.h"
#include "tests/records/RecordsFixture.h"
#include "tests/support/ChildProcess.h"
#include "update/WrittenBytes.h"

using namespace nalvik::records;
using namespace nalvik::records::test;
using nalvik::test::TChildProcess;
using namespace std::chrono_literals;

namespace {

constexpr auto RunLimit = 120s;

class TRecordedCommandsTest : public TRecordsFolder {
protected:
    void SetUp() override {
        TRecordsFolder::SetUp();
        // The programs started here keep their records in this test's folder.
        ::setenv("XDG_DATA_HOME", Folder.c_str(), 1);
        Database = StationDatabase();
    }

    int Run(const std::vector<std::string>& arguments, std::string* err = nullptr) {
        TChildProcess flash(NALVIK_FLASH, arguments);
        const int status = flash.Wait(RunLimit);
        if (err) *err = flash.Err;
        return status;
    }
};

// What a job keeps of its run, per command and outcome. The versions: before from the
// identification (or the query's version line), after only from a commit read back; the image as
// the SHA-256 of the bytes a run with the job's factory outputs writes.
TEST_F(TRecordedCommandsTest, RecordsOneJobPerCommandWithWhatTheRunReturned) {
    struct TCase {
        std::vector<std::string> Arguments;
        const char* Command;
        TJobOutcome Outcome;
        TModuleState State;
        const char* Board;
        const char* Before;
        const char* After;
        std::optional<int> Mended;
        int ImageBoard;  // 0: no image
        bool FactoryOutputs;
    };
    const std::string hex = (Folder / "read.hex").string();
    // clang-format off
    const std::vector<TCase> cases = {
        {{"query", "--simulate", "--version", "05.2A"},
         "query", TJobOutcome::Done, TModuleState::Untouched, "V17", "05.2A", "", {}, 0, false},
        {{"program", "--simulate", "--yes", "--board", "14", "--version", "05.23"},
         "program", TJobOutcome::Done, TModuleState::Committed, "V14", "05.23", "05.30", 0, 0x14,
         false},
        {{"program", "--simulate", "--yes", "--factory-outputs"},
         "program", TJobOutcome::Done, TModuleState::Committed, "V17", "05.30", "05.30", 0, 0x17,
         true},
        {{"program", "--simulate", "--yes", "--version", "05.10"},
         "program", TJobOutcome::Refused, TModuleState::Untouched, "", "05.10", "", 0, 0, false},
        {{"verify", "--simulate", "--version", "05.2B"},
         "verify", TJobOutcome::Failed, TModuleState::Untouched, "V17", "05.2B", "", {}, 0x17,
         false},
        {{"read", "--simulate", "-o", hex},
         "read", TJobOutcome::Done, TModuleState::Untouched, "V17", "05.30", "", {}, 0, false},
    };
    // clang-format on
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Arguments[0] + " " + c.Arguments.back());
        std::string err;
        Run(c.Arguments, &err);
        const std::vector<TJob> jobs = All();
        ASSERT_FALSE(jobs.empty()) << err;
        const TJob& job = jobs.front();
        EXPECT_EQ(job.Command, c.Command);
        EXPECT_EQ(job.Outcome, c.Outcome) << job.Reason;
        EXPECT_EQ(job.ModuleState, c.State);
        EXPECT_EQ(job.Board, c.Board);
        EXPECT_EQ(job.VersionBefore, c.Before);
        EXPECT_EQ(job.VersionAfter, c.After);
        EXPECT_EQ(job.BlocksMended, c.Mended);
        EXPECT_EQ(job.FactoryOutputs, c.FactoryOutputs);
        std::string sha;
        if (c.ImageBoard != 0) {
            const auto written = nalvik::BytesARunWrites(c.ImageBoard, c.FactoryOutputs);
            sha = Sha256Hex(written.data(), written.size());
        }
        EXPECT_EQ(job.ImageSha256, sha);
        EXPECT_EQ(job.FrontEnd, "nalvik-flash");
        EXPECT_EQ(job.AdapterBackend, "sim");
        EXPECT_TRUE(job.DurationMs.has_value());
        EXPECT_FALSE(job.Reason.empty());
    }
    EXPECT_EQ(All().size(), cases.size());

    // A command that reaches no module records nothing.
    Run({"list"});
    Run({"query", "--port", (Folder / "no-such-port").string()});
    EXPECT_EQ(All().size(), cases.size());
}

TEST_F(TRecordedCommandsTest, ARunKilledOutrightReadsInterruptedAtTheNextStart) {
    auto flash = std::make_unique<TChildProcess>(
        NALVIK_FLASH, std::vector<std::string>{"program", "--simulate", "--line-model", "--yes",
                                               "--progress", "json"});
    ASSERT_TRUE(flash->WaitForErrorOutput("\"progress\"", 60s)) << flash->Err;
    ASSERT_EQ(All().size(), 1u);
    EXPECT_EQ(All()[0].Outcome, TJobOutcome::Running);  // a live program holds it
    flash->Signal(SIGKILL);
    flash->Wait(10s);
    flash.reset();

    std::string err;
    Run({"jobs", "--format", "json"}, &err);
    const std::vector<TJob> jobs = All();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Outcome, TJobOutcome::Interrupted);
    EXPECT_EQ(jobs[0].Command, "program");
}

TEST_F(TRecordedCommandsTest, AStoppedRunLeavesTheModuleWithItsUpdateBegun) {
    TChildProcess flash(NALVIK_FLASH,
                        {"program", "--simulate", "--line-model", "--yes", "--progress", "json"});
    ASSERT_TRUE(flash.WaitForErrorOutput("\"progress\"", 60s)) << flash.Err;
    flash.Signal(SIGINT);
    EXPECT_EQ(flash.Wait(RunLimit), 1) << flash.Err;
    const std::vector<TJob> jobs = All();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Outcome, TJobOutcome::Stopped);
    EXPECT_EQ(jobs[0].ModuleState, TModuleState::UpdateBegun);
}

// A damaged database never stops a run: set aside, said once, a new one made.
TEST_F(TRecordedCommandsTest, ADamagedDatabaseIsSetAsideAndTheRunGoesOn) {
    std::filesystem::create_directories(Database.parent_path());
    std::ofstream(Database) << std::string(4096, 'x');
    std::string err;
    EXPECT_EQ(Run({"query", "--simulate"}, &err), 0) << err;
    EXPECT_NE(err.find(".damaged-"), std::string::npos) << err;
    ASSERT_EQ(All().size(), 1u);
    EXPECT_EQ(All()[0].Outcome, TJobOutcome::Done);
}

// A folder that cannot be written never stops a run either; the person is told once.
TEST_F(TRecordedCommandsTest, ADatabaseThatCannotBeWrittenLeavesTheRunAsItWas) {
    std::ofstream(Folder / "nalvik") << "a file where the folder should be";
    std::string err;
    EXPECT_EQ(Run({"program", "--simulate", "--yes"}, &err), 0) << err;
    std::size_t told = 0;
    for (std::size_t at = 0; (at = err.find("jobs.sqlite", at)) != std::string::npos; ++at) ++told;
    EXPECT_EQ(told, 1u) << err;
}

// Four programs recording at once, each its own simulated module: every job kept, whole.
TEST_F(TRecordedCommandsTest, FourRunsRecordingAtOnceLoseNothing) {
    std::vector<std::unique_ptr<TChildProcess>> runs;
    for (int i = 0; i < 4; ++i)
        runs.push_back(std::make_unique<TChildProcess>(
            NALVIK_FLASH, std::vector<std::string>{"program", "--simulate", "--yes"}));
    for (auto& run : runs) EXPECT_EQ(run->Wait(RunLimit), 0) << run->Err;
    const std::vector<TJob> jobs = All();
    ASSERT_EQ(jobs.size(), 4u);
    for (const TJob& job : jobs) {
        EXPECT_EQ(job.Outcome, TJobOutcome::Done);
        EXPECT_EQ(job.ModuleState, TModuleState::Committed);
    }
}

}  // namespace
