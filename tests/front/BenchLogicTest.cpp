// The window of several modules over a recording skin: its runs are stand-in programs (shell
// scripts that write a run's JSON events by the adapter's name) for the table's cases, and real
// nalvik-flash runs on the simulated module for the job records.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "front/BenchLogic.h"
#include "front/JournalLogic.h"
#include "records/DataFolder.h"
#include "tests/front/RecordingBenchSkin.h"
#include "tests/front/RecordingJournalSkin.h"

using namespace nalvik;
using namespace nalvik::front;
using namespace nalvik::test;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

// A run by the name of its adapter: "unsupported" has a version no run updates; "asks" asks
// the person before it writes; "fails" ends with the module's silence; "crashes" is killed by a
// signal; "slow*" writes until the file "release" exists and stops at an interrupt; any other
// programs at once. Each query says the version, 05.30 once the module was programmed.
constexpr const char* StandInScript = R"(cmd=$1; name=$3; dir=$(dirname "$0")
say() { printf '%s\n' "$1" >&2; }
version() { say "{\"event\":\"log\",\"text\":\"PCB: V17; Текущая версия: $1  от 01.02.2024\"}"; }
echo "$cmd $name $*" >> "$dir/runs"
case "$cmd:$name" in
  query:unsupported) version 04.10
    say '{"event":"log","text":"Программа обновления ПО не поддерживает текущую версию ПО"}'
    exit 0 ;;
  query:*) if [ -f "$dir/$name.programmed" ]; then version 05.30; else version 05.10; fi; exit 0 ;;
  program:asks) say '{"event":"question","text":"Включите зажигание"}'; read answer
    echo "$answer" > "$dir/asks.answer"
    [ "$answer" = OK ] || { say '{"event":"outcome","outcome":"cancelled"}'; exit 1; } ;;
  program:fails) say '{"event":"message","text":"nalvik-flash: Модуль не отвечает"}'
    say '{"event":"outcome","outcome":"failed"}'; exit 1 ;;
  program:crashes) kill -SEGV $$ ;;
  program:slow*) trap 'say "{\"event\":\"outcome\",\"outcome\":\"stopped\"}"; exit 1' INT
    while [ ! -f "$dir/release" ]; do say '{"event":"progress","pass":"write","percent":10.0}'; sleep 0.05; done ;;
esac
say '{"event":"progress","pass":"verify","percent":50.0}'
touch "$dir/$name.programmed"
say '{"event":"outcome","outcome":"completed"}'
exit 0)";

class BenchLogicTest : public testing::Test {
protected:
    // A folder of each test's own: ctest runs the tests of this file side by side.
    BenchLogicTest()
        : Dir(fs::path(testing::TempDir()) /
              ("bench-logic-" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()))) {
        std::signal(SIGPIPE, SIG_IGN);  // as the window programs: an answer to a run just ended
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        std::ofstream(Dir / "run") << "#!/bin/sh\n" << StandInScript << "\n";
        fs::permissions(Dir / "run", fs::perms::owner_all);
    }

    // The bench on stand-in runs, one adapter per name.
    std::unique_ptr<TBenchLogic> Bench(const std::vector<std::string>& names) {
        std::vector<TBenchAdapter> adapters;
        for (const std::string& name : names) adapters.push_back({name, {"--port", name}});
        TBenchSetup setup;
        setup.Program = (Dir / "run").string();
        setup.ProgramOptions = {"--allow-test-images"};
        return std::make_unique<TBenchLogic>(Skin, setup, [adapters] { return adapters; });
    }

    // The skin's timer until done holds, as long as a loaded machine may need.
    static bool TickUntil(TBenchLogic& bench, const std::function<bool()>& done) {
        for (const auto limit = std::chrono::steady_clock::now() + 60s;
             std::chrono::steady_clock::now() < limit;) {
            bench.Tick();
            if (done()) return true;
            std::this_thread::sleep_for(TBenchLogic::TickPeriod);
        }
        return false;
    }

    std::string Read(const std::string& name) const {
        std::ifstream in(Dir / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path Dir;
    TRecordingBenchSkin Skin;
};

TEST_F(BenchLogicTest, EveryModuleEndsInItsOwnRowAndAQuestionIsAnsweredForItsRunAlone) {
    const auto bench = Bench({"clean", "asks", "fails", "crashes", "unsupported", "slow"});
    Skin.Answer = [&](const std::string&) {
        // While the question waits, the other runs go on: the slow one is let finish.
        std::ofstream(Dir / "release");
        EXPECT_TRUE(TickUntil(*bench, [&] { return Skin.Rows[5].After == "05.30"; }));
        return true;
    };
    Skin.InBench = [&] {
        bench->StartClicked();
        EXPECT_FALSE(Skin.StartEnabled);
        EXPECT_TRUE(TickUntil(*bench, [&] { return !bench->IsRunning(); }));
    };
    bench->Open();

    ASSERT_EQ(Skin.Warnings.size(), 1u);
    const std::string& warning = Skin.Warnings[0];
    EXPECT_NE(warning.find("clean: Модуль V17: 05.10 → "), std::string::npos) << warning;
    EXPECT_NE(warning.find("crashes: Модуль V17: 05.10 → "), std::string::npos) << warning;
    EXPECT_NE(warning.find("Не будут программироваться:\nunsupported: Модуль не подходит"),
              std::string::npos)
        << warning;
    EXPECT_EQ(Skin.Questions, std::vector<std::string>{"Адаптер asks: Включите зажигание"});
    EXPECT_EQ(Read("asks.answer"), "OK\n");

    const std::string Done = "Программирование закончено";
    const std::vector<TBenchRowView> expected = {
        {"clean", "V17", "05.10", "05.30", Done, 1000},
        {"asks", "V17", "05.10", "05.30", Done, 1000},
        {"fails", "V17", "05.10", "-", "Не выполнено: Модуль не отвечает", 0},
        {"crashes", "V17", "05.10", "-",
         "Не выполнено: nalvik-flash завершился аварийно (сигнал 11)", 0},
        {"unsupported", "V17", "04.10", "-",
         "Модуль не подходит: Программа обновления ПО не поддерживает текущую версию ПО", 0},
        {"slow", "V17", "05.10", "05.30", Done, 1000},
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Skin.Rows[i], expected[i]) << expected[i].Adapter << ": " << Skin.Rows[i].State;
    EXPECT_EQ(Skin.Summary, "Выполнено: 3 из 6.");
    EXPECT_TRUE(Skin.StartEnabled);
    // Programming was confirmed once, for all: each program run is told so (and gets the
    // programming runs' options, the queries not), and none was started for the module no run
    // updates.
    const std::string runs = Read("runs");
    EXPECT_NE(runs.find("program clean program --port clean --progress json --yes "
                        "--allow-test-images\n"),
              std::string::npos)
        << runs;
    EXPECT_NE(runs.find("query clean query --port clean --progress json\n"), std::string::npos)
        << runs;
    EXPECT_EQ(runs.find("program unsupported"), std::string::npos) << runs;
}

TEST_F(BenchLogicTest, EscapeAndClosingAskOnceAndStopEveryRun) {
    const auto bench = Bench({"slow1", "slow2"});
    Skin.Answer = [](const std::string&) { return true; };
    Skin.InBench = [&] {
        bench->StartClicked();
        ASSERT_TRUE(TickUntil(
            *bench, [&] { return Skin.Rows[0].Progress == 100 && Skin.Rows[1].Progress == 100; }));
        EXPECT_FALSE(bench->CloseRequested());  // asks, and stops every run
        bench->EscapePressed();                 // asked already
        EXPECT_FALSE(bench->CloseRequested());
        EXPECT_TRUE(TickUntil(*bench, [&] { return !bench->IsRunning(); }));
    };
    bench->Open();
    EXPECT_EQ(Skin.Questions, std::vector<std::string>{"Остановить программирование всех модулей"});
    for (const TBenchRowView& row : Skin.Rows) EXPECT_EQ(row.State, "Программирование остановлено");
    EXPECT_EQ(Skin.CloseCalls, 1);  // the close asked for, once the runs had ended
}

TEST_F(BenchLogicTest, NothingIsProgrammedWithoutTheWarningsOkAndNothingStopsWithoutTheQuestions) {
    const auto bench = Bench({"clean", "slow"});
    Skin.WarningAnswer = false;
    Skin.Answer = [](const std::string&) { return false; };
    Skin.InBench = [&] {
        bench->StartClicked();
        EXPECT_TRUE(TickUntil(*bench, [&] { return !bench->IsRunning(); }));
        EXPECT_TRUE(bench->CloseRequested());
    };
    bench->Open();
    for (const TBenchRowView& row : Skin.Rows)
        EXPECT_EQ(row.State, "Программирование остановлено: программирование не начато");
    EXPECT_EQ(Read("runs").find("program"), std::string::npos);

    // A stop the person declines leaves the runs going.
    Skin.WarningAnswer = true;
    Skin.InBench = [&] {
        bench->StartClicked();
        ASSERT_TRUE(TickUntil(*bench, [&] { return Skin.Rows[1].Progress == 100; }));
        bench->EscapePressed();
        EXPECT_FALSE(bench->CloseRequested());
        std::ofstream(Dir / "release");
        EXPECT_TRUE(TickUntil(*bench, [&] { return !bench->IsRunning(); }));
    };
    bench->Open();
    EXPECT_EQ(Skin.Questions.size(), 2u);
    EXPECT_EQ(Skin.Rows[1].State, "Программирование закончено");
    EXPECT_EQ(Skin.CloseCalls, 0);
}

TEST(BenchAdapters, TheBackendThatSeesMostThenThePortsGiven) {
    const auto adapter = [](const char* backend, const char* serial, const char* path,
                            const char* description = "Tavrin USB adapter") {
        return TListedDevice{backend, {description, serial, path}};
    };
    const std::vector<TListedDevice> devices = {
        adapter("tty", "A1", "/dev/ttyUSB0"),
        adapter("ftdi", "A1", "usb:1"),
        adapter("ftdi", "", "usb:2"),
        adapter("ftdi", "X", "usb:3", "Some other device"),
    };
    const std::vector<TBenchAdapter> adapters = BenchAdapters(devices, {"/dev/pts/7", "usb:2"});
    ASSERT_EQ(adapters.size(), 3u);
    EXPECT_EQ(adapters[0].Address, (std::vector<std::string>{"--serial", "A1"}));
    EXPECT_EQ(adapters[1].Address, (std::vector<std::string>{"--port", "usb:2"}));
    EXPECT_EQ(adapters[2].Name, "/dev/pts/7");
    EXPECT_EQ(FlashProgramBeside("/opt/nalvik/bin/nalvik-programmer"),
              "/opt/nalvik/bin/nalvik-flash");
    EXPECT_EQ(FlashProgramBeside("C:/Nalvik/nalvik-programmer.exe"), "C:/Nalvik/nalvik-flash.exe");
}

// Real runs of nalvik-flash on the simulated module: each run is a job of the station's records,
// which the journal's count of today's jobs sees once the window's runs have ended.
TEST(BenchJobs, EachModulesRunsAreJobsThatTodaysCountSees) {
    const fs::path data = fs::path(testing::TempDir()) / "bench-jobs-data";
    fs::remove_all(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    TRecordingJournalSkin journalSkin;
    TJournalLogic journal(journalSkin, records::StationDatabase());
    journal.RefreshToday();
    const std::string before = journalSkin.TodayCounts;

    TRecordingBenchSkin skin;
    TBenchSetup setup;
    setup.Program = NALVIK_FLASH;
    setup.RunOptions = {"--simulate"};
    TBenchLogic bench(skin, setup, [] {
        return std::vector<TBenchAdapter>{{"SIM00001", {"--serial", "SIM00001"}},
                                          {"SIM00001", {"--serial", "SIM00001"}}};
    });
    bench.SetRunObserver([&](bool running) { journal.RunChanged(running); });
    skin.InBench = [&] {
        bench.StartClicked();
        EXPECT_FALSE(journalSkin.JournalEnabled);
        for (const auto limit = std::chrono::steady_clock::now() + 300s;
             bench.IsRunning() && std::chrono::steady_clock::now() < limit;
             std::this_thread::sleep_for(TBenchLogic::TickPeriod))
            bench.Tick();
    };
    bench.Open();
    unsetenv("XDG_DATA_HOME");
    for (const TBenchRowView& row : skin.Rows)
        EXPECT_EQ(row.State, "Программирование закончено") << row.Adapter;
    EXPECT_EQ(skin.Rows[0].After, skin.Rows[0].Before);  // the simulated module has the image's
    EXPECT_EQ(before, "Сегодня: выполнено 0, не выполнено 0");
    // Per module: the query before, the programming, the query after.
    EXPECT_EQ(journalSkin.TodayCounts, "Сегодня: выполнено 6, не выполнено 0");
    EXPECT_TRUE(journalSkin.JournalEnabled);
}

}  // namespace
