// The windows' job journal over a recording skin and a real job database: today's counts, the
// table and its filter, the export to CSV, and the station's days across summer time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "front/JournalLogic.h"
#include "front/JournalTexts.h"
#include "records/JobRecorder.h"
#include "records/JobStore.h"
#include "records/RunningLock.h"
#include "records/System.h"
#include "tests/front/RecordingJournalSkin.h"

using namespace nalvik;
using namespace nalvik::front;
using namespace nalvik::records;
using nalvik::test::TRecordingJournalSkin;

namespace {

using TRows = std::vector<std::vector<std::string>>;

// The journal's clock: noon of 2026-12-17 on the station.
const TDay Today{2026, 12, 17};
// Passed to each TJournalLogic as its clock, so "today" stays fixed whatever day the tests run.
// DayStartMs counts milliseconds, hence the division by 1000 before the 43,200 seconds to noon are
// added.
std::time_t Noon() {
    return static_cast<std::time_t>(DayStartMs(Today) / 1000 + 12 * 3600);
}

// Gives each test an empty folder, the path of a database in it and a recording skin. The tests
// write jobs through Keep with a store of their own, then read back what a TJournalLogic over the
// same file tells the skin. The logic objects are locals of the tests, so they are gone before the
// skin they refer to.
class TJournalLogicTest : public testing::Test {
protected:
    void SetUp() override {
        // The test's name goes into the folder's, so that two tests of this fixture never share a
        // database, even when run at the same time.
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        Folder =
            std::filesystem::path(testing::TempDir()) / (std::string("journal-") + info->name());
        // Jobs left by an earlier run of the same test would otherwise be counted with the new
        // ones.
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        Database = Folder / "jobs.sqlite";
    }

    // A job of the command with the outcome, started seconds after the midnight of day.
    TJob Job(const TDay& day, std::int64_t seconds, TJobOutcome outcome,
             const std::string& command = "program") {
        // Fields not set below keep what StartingJob gave them. The export test therefore takes
        // the station and the user from the job itself instead of spelling them out.
        TJob job = StartingJob();
        // Seconds are elapsed time from midnight: on a day of 24 hours 0 is its first second and
        // 86'399 its last, 23:59:59.
        job.StartedMs = DayStartMs(day) + seconds * 1000;
        // The offset is that of the job's own moment, not of the moment the test runs, since the
        // two can differ by summer time.
        job.UtcOffsetMinutes = UtcOffsetMinutes(static_cast<std::time_t>(job.StartedMs / 1000));
        job.Command = command;
        job.FrontEnd = "nalvik-programmer";
        job.AdapterBackend = "usb";
        job.Outcome = outcome;
        // 12,345 ms is what the table and the CSV are expected to show as 12.3 seconds.
        job.DurationMs = 12'345;
        job.ModuleState = TModuleState::Untouched;
        return job;
    }

    // Writes the jobs through a store that lives only for this call, so a test can add more while
    // a journal is in use. A failed ASSERT leaves this function only; the test itself goes on.
    void Keep(const std::vector<TJob>& jobs) {
        TJobStore store(Database);
        TStoreProblem problem;
        ASSERT_TRUE(store.Open(problem)) << problem.Detail;
        for (const TJob& job : jobs) {
            std::string whyNot;
            ASSERT_TRUE(store.Write(job, whyNot)) << whyNot;
        }
    }

    // A path as the skins hand it over: UTF-8, whatever the system's code page.
    static std::string Utf8(const std::filesystem::path& path) {
        // u8string gives char8_t text, which does not convert to std::string; the bytes are copied
        // one by one, unchanged.
        const std::u8string text = path.u8string();
        return {text.begin(), text.end()};
    }

    // Takes one cell from each row, in the rows' order. A row too short makes at() throw, which
    // fails the test instead of reading past the row's end.
    static std::vector<std::string> Column(const TRows& rows, std::size_t column) {
        std::vector<std::string> cells;
        for (const auto& row : rows) cells.push_back(row.at(column));
        return cells;
    }

    std::filesystem::path Folder;
    // Only a path after SetUp: no file is there until a store is opened on it.
    std::filesystem::path Database;
    TRecordingJournalSkin Skin;
};

// Places jobs on both edges of the day and one of each outcome inside it, then checks the two
// numbers before and after one more job.
TEST_F(TJournalLogicTest, CountsTheJobsOfTheStationsDayDoneAndNotDone) {
    const TDay yesterday = DaysAfter(Today, -1), tomorrow = DaysAfter(Today, 1);
    // A job that a live program still runs (it holds the job's lock).
    const TJob running = Job(Today, 1000, TJobOutcome::Running);
    // Taken before the job is written and, as a named local, held to the end of the test, so the
    // job still counts as running at both refreshes. The lock must carry the job's own Id.
    const TRunningLock held(TJobStore(Database).LockFolder(), running.Id);
    // The two done jobs are the day's first and last second; failed, stopped, refused and
    // interrupted make the four not done. Yesterday's job at 86'399 and tomorrow's at 0 lie one
    // second outside the day on either side.
    Keep({running, Job(Today, 0, TJobOutcome::Done), Job(Today, 86'399, TJobOutcome::Done, "query"),
          Job(Today, 600, TJobOutcome::Failed), Job(Today, 700, TJobOutcome::Stopped),
          Job(Today, 800, TJobOutcome::Refused), Job(Today, 900, TJobOutcome::Interrupted),
          Job(yesterday, 86'399, TJobOutcome::Done), Job(tomorrow, 0, TJobOutcome::Failed)});
    TJournalLogic journal(Skin, Database, &Noon);
    journal.RefreshToday();
    EXPECT_EQ(Skin.TodayCounts, "Сегодня: выполнено 2, не выполнено 4")
        << "the day's first and last second counted, the days either side not, a running job "
           "neither done nor not done";

    // A run's end reads them again.
    Keep({Job(Today, 1100, TJobOutcome::Done)});
    // The job just kept appears only once the counts are read again: done goes from 2 to 3, not
    // done stays at 4.
    journal.RunChanged(true);
    journal.RunChanged(false);
    EXPECT_EQ(Skin.TodayCounts, "Сегодня: выполнено 3, не выполнено 4");
}

TEST_F(TJournalLogicTest, SaysSoWhenTheRecordsCannotBeRead) {
    // A regular file stands where the database's parent folder would be, so opening fails whatever
    // rights the test runs with, as no folder can be made there.
    std::ofstream(Folder / "file") << "a file where the folder should be";
    TJournalLogic journal(Skin, Folder / "file" / "jobs.sqlite", &Noon);
    journal.RefreshToday();
    EXPECT_EQ(Skin.TodayCounts, texts::NoTodayCounts());
    journal.FilterChanged({Today, Today, 0});
    EXPECT_TRUE(Skin.Rows.empty());
    // Only the beginning is compared, because the cause that follows depends on the system.
    EXPECT_TRUE(Skin.Summary.starts_with("Не удаётся прочитать журнал работ: ")) << Skin.Summary;

    TJournalLogic none(Skin, "", &Noon);  // no data folder at all
    // An empty path is a case of its own: the summary says that no journal is kept here, not that
    // it cannot be read.
    none.FilterChanged({Today, Today, 0});
    EXPECT_TRUE(Skin.Summary.starts_with("Журнал работ на этом рабочем месте не ведётся"))
        << Skin.Summary;
}

TEST_F(TJournalLogicTest, ShowsTheJobsThatTheFilterTakesNewestFirst) {
    TJob full = Job(Today, 8 * 3600, TJobOutcome::Done);
    full.Board = "V14";
    full.VersionBefore = "05.23";
    full.VersionAfter = "05.30";
    full.Adapter = "FT123456";
    full.Reason = "Программирование закончено 08:00:12";
    // With today as one of the 30 days, the first is today minus 29. The job at second 0 of that
    // day is the oldest one shown, and the job at 86'399 of the day before misses the filter by
    // one second.
    Keep({full, Job(DaysAfter(Today, -1), 60, TJobOutcome::Failed, "query"),
          Job(DaysAfter(Today, -29), 0, TJobOutcome::Stopped),
          Job(DaysAfter(Today, -30), 86'399, TJobOutcome::Done)});
    TJournalLogic journal(Skin, Database, &Noon);
    Skin.InJournal = [&] {};
    journal.JournalClicked();
    ASSERT_EQ(Skin.ShownWith.size(), 1u);
    EXPECT_EQ(Skin.ShownWith[0].From, DaysAfter(Today, -29)) << "the last 30 days, today's too";
    EXPECT_EQ(Skin.ShownWith[0].Until, Today);
    // Outcome is an index into JournalOutcomeChoices; 0 sets no limit, as the three rows below
    // with their different outcomes show.
    EXPECT_EQ(Skin.ShownWith[0].Outcome, 0);

    // The skin reports the filter as the window opens.
    journal.FilterChanged(Skin.ShownWith[0]);
    ASSERT_EQ(Skin.Rows.size(), 3u);
    EXPECT_EQ(Skin.Rows[0],
              (std::vector<std::string>{"2026-12-17 08:00:00", "программирование", "V14", "05.23",
                                        "05.30", "готово", "12.3", "FT123456",
                                        "Программирование закончено 08:00:12"}));
    EXPECT_EQ(Column(Skin.Rows, 0),
              (std::vector<std::string>{"2026-12-17 08:00:00", "2026-12-16 00:01:00",
                                        "2026-11-18 00:00:00"}));
    EXPECT_EQ(Skin.Rows[1][7], "usb") << "no adapter named: its backend";
    EXPECT_EQ(Skin.Summary, "Работ: 3 (выполнено 1, не выполнено 2)");

    // The index is checked against the list first: if the choices are ever reordered, the test
    // stops here rather than filter by another outcome.
    const int failed = 3;
    ASSERT_EQ(JournalOutcomeChoices()[failed].Outcome, TJobOutcome::Failed);
    struct TCase {
        TJournalFilter Filter;
        // In turn: a single day; the day the default filter just missed; a wide range narrowed by
        // outcome to the one failed job; and days still to come, which must empty the table left
        // by the case before.
        std::vector<std::string> Started;
    } cases[] = {
        {{DaysAfter(Today, -1), DaysAfter(Today, -1), 0}, {"2026-12-16 00:01:00"}},
        {{DaysAfter(Today, -30), DaysAfter(Today, -30), 0}, {"2026-11-17 23:59:59"}},
        {{DaysAfter(Today, -40), Today, failed}, {"2026-12-16 00:01:00"}},
        {{DaysAfter(Today, 1), DaysAfter(Today, 9), 0}, {}},
    };
    for (const TCase& c : cases) {
        journal.FilterChanged(c.Filter);
        EXPECT_EQ(Column(Skin.Rows, 0), c.Started)
            << c.Filter.From.Day << "." << c.Filter.From.Month << " - " << c.Filter.Until.Day << "."
            << c.Filter.Until.Month << ", outcome " << c.Filter.Outcome;
    }
}

TEST_F(TJournalLogicTest, ShowsTheNewestThousandAndSaysHowManyMore) {
    std::vector<TJob> jobs;
    // One job a second from midnight, i from 0 to 1004. The newest starts at 1004 s = 16 min 44 s,
    // hence 00:16:44 in the first row.
    for (int i = 0; i < 1005; ++i) jobs.push_back(Job(Today, i, TJobOutcome::Done));
    Keep(jobs);
    TJournalLogic journal(Skin, Database, &Noon);
    journal.FilterChanged({Today, Today, 0});
    ASSERT_EQ(Skin.Rows.size(), TJournalLogic::ShownRows);
    EXPECT_EQ(Skin.Rows[0][0], "2026-12-17 00:16:44") << "the newest first";
    // The totals cover all 1005 jobs, though the table holds 1000 of them.
    EXPECT_EQ(Skin.Summary,
              "Работ: 1005 (выполнено 1005, не выполнено 0); показаны последние 1000, в файл CSV "
              "сохраняются все");

    Skin.SaveAs = Utf8(Folder / "all.csv");
    journal.ExportClicked();
    std::ifstream in(Folder / "all.csv", std::ios::binary);
    std::size_t lines = 0;
    // Each line of the file ends in a line feed, so getline yields no extra empty one: 1 header +
    // 1005 jobs = 1006.
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_EQ(lines, 1006u) << "the header and every job, not only those shown";
}

TEST_F(TJournalLogicTest, ExportsTheFiltersJobsAsTheCommandLineDoes) {
    TJob odd = Job(Today, 3600, TJobOutcome::Failed);
    // The separator and the quotes are both in the text, so the field has to come out in quotes
    // with its inner quotes doubled.
    odd.Reason = "Ошибка; модуль \"не отвечает\"";
    // The Id is the last column of the export, so it is fixed to make the expected line known.
    odd.Id = "0123456789abcdef0123456789abcdef";
    Keep({odd, Job(DaysAfter(Today, -1), 0, TJobOutcome::Done)});
    TJournalLogic journal(Skin, Database, &Noon);
    journal.FilterChanged({Today, Today, 0});

    // A name outside ASCII shows that the UTF-8 path from the skin is turned into the right file
    // name.
    const std::filesystem::path file = Folder / u8"журнал.csv";
    Skin.SaveAs = Utf8(file);
    journal.ExportClicked();
    EXPECT_EQ(Skin.Suggested, "журнал-работ.csv");
    // Binary, so that the byte order mark and the CR LF line ends are compared as written, with no
    // translation on Windows.
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // The offset, the station and the user depend on the machine and are taken from the job.
    // Fields the job never set stay empty between their separators, while factory outputs, a plain
    // yes or no, read "нет".
    EXPECT_EQ(text,
              "\xEF\xBB\xBF"
              "начало;смещение от UTC, минут;секунд;станция;пользователь;версия программы;"
              "способ связи;адаптер;команда;плата;версия до;версия после;прошивка;"
              "SHA-256 прошивки;прошивка-заглушка;заводские выходы;итог;причина;"
              "исправлено блоков;состояние модуля;работа\r\n"
              "2026-12-17 01:00:00;" +
                  std::to_string(odd.UtcOffsetMinutes) + ";12.3;" + odd.Station + ";" + odd.User +
                  ";nalvik-programmer ;usb;;program;;;;;;;нет;не удалось;"
                  "\"Ошибка; модуль \"\"не отвечает\"\"\";;не изменён;"
                  "0123456789abcdef0123456789abcdef\r\n")
        << "today's job only, in the command line's form";
    ASSERT_EQ(Skin.Messages.size(), 1u);
    EXPECT_EQ(Skin.Messages[0],
              std::make_pair("Сохранено работ: 1, файл " + Skin.SaveAs + ".", false));

    struct TCase {
        std::string SaveAs;
        std::size_t Messages;
        bool Error;
    } cases[] = {
        {"", 0, false},  // the dialog cancelled: nothing written, nothing said
        {Utf8(Folder / "missing" / "jobs.csv"), 1, true},
        {Utf8(Folder), 1, true},  // a folder by that name
    };
    for (const TCase& c : cases) {
        // Cleared for each case, so that the number of messages is this case's alone.
        Skin.Messages.clear();
        Skin.SaveAs = c.SaveAs;
        journal.ExportClicked();
        ASSERT_EQ(Skin.Messages.size(), c.Messages) << c.SaveAs;
        // The cancelled dialog leaves no message, and there is then no first element to look at.
        if (c.Messages) {
            EXPECT_EQ(Skin.Messages[0].second, c.Error) << c.SaveAs;
            EXPECT_TRUE(Skin.Messages[0].first.starts_with(
                "Не удаётся сохранить журнал работ в файл " + c.SaveAs))
                << Skin.Messages[0].first;
        }
    }
}

// Checks both guards: the button is disabled during a run, and a click that arrives all the same
// opens nothing.
TEST_F(TJournalLogicTest, TheJournalStaysShutWhileARunRuns) {
    TJournalLogic journal(Skin, Database, &Noon);
    journal.RunChanged(true);
    EXPECT_FALSE(Skin.JournalEnabled);
    journal.JournalClicked();
    EXPECT_TRUE(Skin.ShownWith.empty()) << "a modal window would hold the run";
    journal.RunChanged(false);
    EXPECT_TRUE(Skin.JournalEnabled);
    journal.JournalClicked();
    EXPECT_EQ(Skin.ShownWith.size(), 1u);
}

#ifndef _WIN32  // the time zone set through TZ
// The station's days where summer time begins and ends, and across months and years.
TEST(JournalDays, FollowTheStationsCalendar) {
    // Copied before setenv, which may invalidate the pointer getenv returned. The pointer itself
    // is used later only to tell an unset TZ from an empty one.
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    EXPECT_EQ(DaysAfter({2026, 3, 28}, 1), (TDay{2026, 3, 29}));
    EXPECT_EQ(DaysAfter({2026, 3, 29}, 1), (TDay{2026, 3, 30}));
    // Stepping by a fixed 24 hours would fail here: 25 October has 25 hours in Berlin, and
    // midnight plus 24 hours is 23:00 of the same day.
    EXPECT_EQ(DaysAfter({2026, 10, 25}, 1), (TDay{2026, 10, 26}));
    EXPECT_EQ(DaysAfter({2026, 12, 31}, 1), (TDay{2027, 1, 1}));
    EXPECT_EQ(DaysAfter({2026, 3, 1}, -1), (TDay{2026, 2, 28}));
    EXPECT_EQ(DaysAfter({2026, 12, 17}, -29), (TDay{2026, 11, 18}));
    EXPECT_EQ(DayStartMs({2026, 3, 30}) - DayStartMs({2026, 3, 29}), 23 * 3'600'000)
        << "the day summer time begins is an hour short";
    // The hour from 02:00 to 03:00 passes twice when summer time ends, which makes 25 hours.
    EXPECT_EQ(DayStartMs({2026, 10, 26}) - DayStartMs({2026, 10, 25}), 25 * 3'600'000);
    EXPECT_EQ(DayAt(static_cast<std::time_t>(DayStartMs({2026, 10, 25}) / 1000) + 24 * 3600),
              (TDay{2026, 10, 25}))
        << "the long day's 25th hour is still that day";
    // Puts the zone back for the tests that follow in this process, and removes TZ if it was not
    // set before.
    if (before)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}
#endif

}  // namespace
