// The windows' runs recorded as jobs: the window logic over the recording skins, against the
// simulated module, writing a real job database; what each run leaves in it, and the problems
// said once in the log after the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "front/WindowLogic.h"
#include "front/WindowRecords.h"
#include "records/JobStore.h"
#include "records/Sha256.h"
#include "tests/front/RecordingJournalSkin.h"
#include "tests/front/RecordingSkin.h"
#include "update/FirmwareImages.h"
#include "update/FirmwareUpdate.h"
#include "update/WrittenBytes.h"

using namespace nalvik;
using namespace nalvik::front;
using namespace nalvik::records;
using namespace nalvik::test;

namespace {

// Expected twice: as the window's last log line and as the recorded job's reason.
const std::string StoppedAwaiting =
    "Программирование остановлено. Модуль остался в режиме обновления ПО: начните "
    "программирование заново.";

TAdapterChoice Simulated() {
    TAdapterChoice choice;
    choice.Simulate = sim::TSimOptions{};
    return choice;
}

// Runs the window logic against the simulated module and then reads the job database through a
// store of its own, so what is checked is what really reached the file.
class TWindowJobsTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        Folder = std::filesystem::path(testing::TempDir()) /
                 (std::string("window-jobs-") + info->name());
        // Jobs of an earlier run of the same test would upset the counts and the indexes below.
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        Database = Folder / "jobs.sqlite";
    }

    // One program's windows with their records.
    struct TWindows {
        // The records are attached before Start, and today's counts are already on the journal
        // skin when the constructor returns.
        TWindows(const TAdapterChoice& choice, const std::filesystem::path& database)
            : Session(choice), Logic(Skin, Session), Records(Logic, Journal, choice, database) {
            // Replaces the update's waits by nothing, so that the runs take no real time for them.
            Logic.Update().Pause = [](unsigned) {};
            Logic.Start();
        }
        // Goes through both steps of a start: the click, then the accepted warning. The whole run
        // happens inside these calls, so its job can be read as soon as they return.
        void Program() {
            Logic.StartClicked();
            Logic.WarningAccepted(true);
        }
        // The order of the members matters: they are built from top to bottom and destroyed in
        // reverse. The logic takes the skin and the session, and the records take the logic and
        // the journal skin, so each must come after what it refers to.
        TRecordingSkin Skin;
        TRecordingJournalSkin Journal;
        TAdapterSession Session;
        TWindowLogic Logic;
        TWindowRecords Records;
    };

    // The empty filter takes every job, newest first, so index 0 is the latest run.
    std::vector<TJob> Jobs() {
        TJobStore store(Database);
        TStoreProblem problem;
        EXPECT_TRUE(store.Open(problem)) << problem.Detail;
        std::string whyNot;
        return store.Find({}, whyNot).value_or(std::vector<TJob>{});
    }

    std::filesystem::path Folder;
    std::filesystem::path Database;
};

TEST_F(TWindowJobsTest, EachRunIsOneJobWithWhatItDidAndShowed) {
    TWindows w(Simulated(), Database);
    EXPECT_EQ(w.Journal.TodayCounts, "Сегодня: выполнено 0, не выполнено 0") << "at start";
    // Gives the module version 05.23, unlike the image's 05.30, so that the versions before and
    // after can be told apart. The simulated world is changed only under its lock.
    w.Session.World()->Locked([](auto& world) { world.MainModule.Identity.Minor = 0x23; });

    w.Logic.ModeQueryClicked();

    // Stopped in its write pass: the module waits for a new run.
    bool journalOffDuringRun = false;
    w.Skin.Answers = {true};
    // The skin runs this once, at the run's first handling of events, and then drops it, so the
    // second programming run below is not stopped. The flag is read here because the journal is
    // enabled again by the time Program returns.
    w.Skin.DuringRun = [&] {
        journalOffDuringRun = !w.Journal.JournalEnabled;
        w.Logic.EscapePressed();
    };
    w.Program();
    EXPECT_TRUE(journalOffDuringRun);
    EXPECT_TRUE(w.Journal.JournalEnabled) << "on again after the run";
    ASSERT_EQ(w.Skin.Log.back(), StoppedAwaiting);
    // The query is the one done, the stopped run the one not done.
    EXPECT_EQ(w.Journal.TodayCounts, "Сегодня: выполнено 1, не выполнено 1");

    // One block comes out wrong at its first write, and is mended.
    w.Session.World()->Locked([](auto& world) {
        // Only the first write to 0x4000 is spoilt; the repeated one comes out right, so the run
        // ends well with one block mended.
        world.MainModule.CorruptWrite = [](std::uint16_t address, bool first) {
            return address == 0x4000 && first ? 2 : sim::TSimMainModule::NoCorruption;
        };
    });
    w.Program();
    EXPECT_EQ(w.Journal.TodayCounts, "Сегодня: выполнено 2, не выполнено 1");

    const std::vector<TJob> jobs = Jobs();
    // Stops the test before the indexes below could reach past the end.
    ASSERT_EQ(jobs.size(), 3u);
    const TJob& query = jobs[2];
    const TJob& stopped = jobs[1];
    const TJob& done = jobs[0];
    for (const TJob* job : {&query, &stopped, &done}) {
        EXPECT_EQ(job->FrontEnd, "nalvik-programmer");
        EXPECT_EQ(job->AdapterBackend, "sim");
        EXPECT_EQ(job->Board, "V17");
        EXPECT_TRUE(job->DurationMs.has_value());
    }
    EXPECT_EQ(query.Command, "query");
    EXPECT_EQ(query.VersionBefore, "05.23") << "from the query's version line";
    EXPECT_EQ(query.VersionAfter, "");
    // No value at all, unlike the stopped run's 0: that run could have mended blocks and mended
    // none.
    EXPECT_FALSE(query.BlocksMended) << "a query writes nothing";
    EXPECT_EQ(query.Outcome, TJobOutcome::Done);
    EXPECT_EQ(query.ModuleState, TModuleState::Untouched);
    EXPECT_FALSE(query.FactoryOutputs);
    EXPECT_TRUE(query.ImageSha256.empty()) << "a query writes no image";

    EXPECT_EQ(stopped.Command, "program");
    EXPECT_EQ(stopped.Outcome, TJobOutcome::Stopped);
    EXPECT_EQ(stopped.Reason, StoppedAwaiting) << "the window's last word on the run";
    EXPECT_EQ(stopped.ModuleState, TModuleState::UpdateBegun);
    EXPECT_TRUE(stopped.FactoryOutputs);
    EXPECT_EQ(stopped.VersionBefore, "05.23") << "from the identification";
    EXPECT_EQ(stopped.VersionAfter, "") << "nothing committed";
    EXPECT_EQ(stopped.BlocksMended, 0);

    EXPECT_EQ(done.Outcome, TJobOutcome::Done);
    EXPECT_EQ(done.ModuleState, TModuleState::Committed);
    EXPECT_EQ(done.ImageBoard, "V17");
    // The hash is of the bytes the run sends with factory outputs set, so the expected value is
    // computed from those same bytes.
    const std::vector<std::uint8_t> written = BytesARunWrites(0x17, true);
    EXPECT_EQ(done.ImageSha256, Sha256Hex(written.data(), written.size()))
        << "the bytes written with factory outputs";
    EXPECT_EQ(done.VersionBefore, "05.23");
    EXPECT_EQ(done.VersionAfter, "05.30") << "the image's, read back after the commit";
    EXPECT_EQ(done.BlocksMended, 1);
    // Compared with the image's own answer, so the test holds with either kind of image built in.
    EXPECT_EQ(done.ImageStandIn, IsStandInImage(ImageV17));
    EXPECT_EQ(done.Reason, w.Skin.Log.back());
}

// A mode query identifies no board of its own: its job names the board of its version line, or
// none, and never the one an earlier run identified.
TEST_F(TWindowJobsTest, AJobNamesOnlyTheBoardItsOwnRunLearnt) {
    TWindows w(Simulated(), Database);
    // Leaves V17 behind in the same session and logic, which the following query must not pick up.
    w.Program();
    w.Session.World()->Locked([](auto& world) {
        // From here on the module answers no request, so the query fails without a version line to
        // take a board from.
        world.MainModule.OnRequest = [](const TLanMsg&) {
            return sim::TReaction{sim::TReaction::Silent};
        };
    });
    w.Logic.ModeQueryClicked();
    const std::vector<TJob> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[1].Board, "V17") << "the programming run identified it";
    EXPECT_EQ(jobs[0].Command, "query");
    EXPECT_EQ(jobs[0].Outcome, TJobOutcome::Failed);
    EXPECT_EQ(jobs[0].Board, "") << "the silent module said nothing";
}

TEST_F(TWindowJobsTest, ARunThatNeverReachesTheAdapterIsNoJob) {
    TAdapterChoice choice;
    choice.Port = "/nonexistent/port";
    TWindows w(choice, Database);
    w.Logic.ModeQueryClicked();
    w.Program();
    // One error box for each of the two attempts, the query and the programming run.
    ASSERT_EQ(w.Skin.Errors.size(), 2u) << "the adapter could not be opened";
    EXPECT_TRUE(Jobs().empty());
}

TEST_F(TWindowJobsTest, AJobThatCannotBeWrittenIsSaidOnceAfterTheRun) {
    // A file in place of the parent folder keeps the database from being opened, while the
    // simulated adapter works as usual.
    std::ofstream(Folder / "file") << "a file where the folder should be";
    TWindows w(Simulated(), Folder / "file" / "jobs.sqlite");
    w.Logic.ModeQueryClicked();
    // back() on an empty log would be undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(w.Skin.Log.empty());
    EXPECT_TRUE(w.Skin.Log.back().starts_with("Работа не записана в журнал ")) << w.Skin.Log.back();
    EXPECT_NE(w.Skin.Log.back().find("на программирование это не влияет"), std::string::npos);
    EXPECT_TRUE(w.Skin.Errors.empty()) << "no box: the run is never held up by its record";

    w.Logic.ModeQueryClicked();
    w.Logic.ModeQueryClicked();
    int said = 0;
    // starts_with adds 1 for a matching line and 0 for another.
    for (const std::string& line : w.Skin.Log) said += line.starts_with("Работа не записана");
    EXPECT_EQ(said, 1) << "said once over three runs";
}

}  // namespace
