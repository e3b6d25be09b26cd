// The bench end to end: nalvik-flash on several nalvik-sim processes at once, each behind its own
// pseudo-terminal, and every module's flash judged as the soak judges one run. The tests of a
// whole bench run also with the Windows nalvik-flash.exe under Wine when NALVIK_WINE_FLASH names
// it (scripts/test-windows), each pseudo-terminal mapped as a COM port.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "cli/Bench.h"
#include "link/AdapterDescription.h"
#include "tests/cli/HeldPort.h"
#include "tests/driver/FakeSysfs.h"
#include "tests/soak/SoakScenario.h"
#include "tests/support/ChildProcess.h"
#include "update/ModuleCommands.h"
#include "update/UpdateTexts.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace std::chrono_literals;

namespace {

constexpr auto RunLimit = 600s;
using TFlash = std::array<std::uint8_t, 0x10000>;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.ends_with('\r')) line.pop_back();  // a Windows program's line end
        lines.push_back(line);
    }
    return lines;
}

TFlash ReadFlash(const std::filesystem::path& file) {
    TFlash flash{};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(flash.data()), flash.size());
    EXPECT_EQ(in.gcount(), 0x10000) << file;
    return flash;
}

// One simulated module on its pseudo-terminal; its flash is written when it is stopped.
class TSimModule {
public:
    TSimModule(const std::string& name, std::vector<std::string> options)
        : Flash(std::filesystem::path(testing::TempDir()) / ("bench-" + name + ".bin")),
          Options(std::move(options)) {
        std::filesystem::remove(Flash);
        std::vector<std::string> arguments = Options;
        arguments.insert(arguments.end(), {"--flash-out", Flash.string()});
        Process = std::make_unique<TChildProcess>(NALVIK_SIM, arguments);
        EXPECT_TRUE(Process->WaitForOutput("\n", 10s)) << Process->Err;
        Port = Lines(Process->Out).at(0);
        Adapter = Port;
    }

    // The flash as the module had it before any run: a twin with the same options, stopped.
    TFlash FlashBefore() const {
        const auto file = std::filesystem::path(testing::TempDir()) / "bench-before.bin";
        std::vector<std::string> arguments = Options;
        arguments.insert(arguments.end(), {"--flash-out", file.string()});
        TChildProcess twin(NALVIK_SIM, arguments);
        EXPECT_TRUE(twin.WaitForOutput("\n", 10s)) << twin.Err;
        twin.Signal(SIGTERM);
        EXPECT_EQ(twin.Wait(10s), 0) << twin.Err;
        return ReadFlash(file);
    }

    TFlash Stop() {
        Process->Signal(SIGTERM);
        EXPECT_EQ(Process->Wait(10s), 0) << Process->Err;
        return ReadFlash(Flash);
    }

    // The run on this module as the soak judges it. A run marks the update begun before it
    // writes anything else, so a marker back at 0x00 after writes means a commit was carried out.
    soak::TOutcome Judge(const TFlash& after, bool reportedDone, std::string& problem) const {
        const TFlash before = FlashBefore();
        std::uint32_t changed = 0;
        for (std::size_t a = 0; a < after.size(); ++a) changed += after[a] != before[a];
        const bool committed = changed > 0 && after[module::InfoBlockAddress] == 0x00;
        return soak::JudgeProgramRun({.Before = before,
                                      .After = after,
                                      .Board = 0x17,
                                      .FactoryOutputs = false,
                                      .ReportedDone = reportedDone,
                                      .WritesDone = changed,
                                      .Commits = committed ? 1 : 0,
                                      .CommitProblem = {}},
                                     problem);
    }

    std::string Port;
    std::string Adapter;  // as the bench names it: the port, or the COM port leading to it

private:
    std::filesystem::path Flash;
    std::vector<std::string> Options;
    std::unique_ptr<TChildProcess> Process;
};

// The nalvik-flash that a bench test runs: this build's, or the Windows build's under Wine.
class TBenchProgram {
public:
    virtual ~TBenchProgram() = default;
    virtual std::string Title() const { return "Here"; }
    virtual std::unique_ptr<TChildProcess> Run(std::vector<std::string> arguments) const {
        return std::make_unique<TChildProcess>(NALVIK_FLASH, arguments);
    }
    // sim's Adapter set to the name the program opens it by; that name.
    virtual std::string Name(TSimModule& sim) const { return sim.Adapter = sim.Port; }
    // A file's path as the program takes it.
    virtual std::string PathOf(const std::filesystem::path& file) const { return file.string(); }
};

// nalvik-flash.exe in the Wine prefix of the environment (scripts/wine-env): each simulator's
// pseudo-terminal is a COM port of the prefix, from COM31 onwards, and a Linux file is on Z:.
class TWineProgram : public TBenchProgram {
public:
    explicit TWineProgram(std::string exe) : Exe(std::move(exe)) {}
    std::string Title() const override { return "UnderWine"; }
    std::unique_ptr<TChildProcess> Run(std::vector<std::string> arguments) const override {
        arguments.insert(arguments.begin(), Exe);
        return std::make_unique<TChildProcess>("/usr/bin/wine", arguments);
    }
    std::string Name(TSimModule& sim) const override {
        const char* prefix = std::getenv("WINEPREFIX");
        EXPECT_NE(prefix, nullptr) << "no WINEPREFIX";
        const int number = NextCom++;
        const auto link = std::filesystem::path(prefix ? prefix : "") / "dosdevices" /
                          ("com" + std::to_string(number));
        std::filesystem::remove(link);
        std::filesystem::create_symlink(sim.Port, link);
        return sim.Adapter = "COM" + std::to_string(number);
    }
    std::string PathOf(const std::filesystem::path& file) const override {
        return "Z:" + file.string();
    }

private:
    std::string Exe;
    mutable int NextCom = 31;
};

// The programs to run the bench tests with: this build's, and under Wine the one given.
std::vector<std::shared_ptr<TBenchProgram>> BenchPrograms() {
    std::vector<std::shared_ptr<TBenchProgram>> programs = {std::make_shared<TBenchProgram>()};
    if (const char* exe = std::getenv("NALVIK_WINE_FLASH"))
        programs.push_back(std::make_shared<TWineProgram>(exe));
    return programs;
}

class WholeBench : public testing::TestWithParam<std::shared_ptr<TBenchProgram>> {
protected:
    const TBenchProgram& Program() const { return *GetParam(); }
};

void PrintTo(const std::shared_ptr<TBenchProgram>& program, std::ostream* out) {
    *out << program->Title();
}

INSTANTIATE_TEST_SUITE_P(Bench, WholeBench, testing::ValuesIn(BenchPrograms()),
                         [](const auto& info) { return info.param->Title(); });

// Ctrl-C at the terminal: SIGINT, taken by the program before this returns (so that a second
// one right after it is a request of its own, never merged into the first); false when it was
// not taken within the bound.
bool Interrupt(TChildProcess& program) {
    program.Signal(SIGINT);
    const auto pending = [&] {  // the process's pending signals, as a mask in hex
        std::ifstream status("/proc/" + std::to_string(program.Id()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("ShdPnd:")) return std::stoull(line.substr(7), nullptr, 16);
        return 0ull;
    };
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (pending() & (1ull << (SIGINT - 1))) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// The "module" events of a bench run with --progress json, by adapter.
std::map<std::string, std::string> ModuleEvents(const std::string& err) {
    std::map<std::string, std::string> events;
    for (const std::string& line : Lines(err)) {
        const std::string head = "{\"event\":\"module\",\"adapter\":\"";
        if (!line.starts_with(head)) continue;
        events[line.substr(head.size(), line.find('"', head.size()) - head.size())] = line;
    }
    return events;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What the default search finds, made up for one run of the program: a fake sysfs tree whose USB
// serial devices lead to simulators' pseudo-terminals, mounted over /sys and /dev in a mount
// namespace of the run's own. The program looks where it always looks.
class TDevicesInReach {
public:
    // Whether this system lets a run have a mount namespace of its own (root, util-linux).
    static bool Available() {
        if (geteuid() != 0 || !std::filesystem::exists(Unshare)) return false;
        TChildProcess probe(Unshare, {"--mount", "true"});
        return probe.Wait(10s) == 0;
    }

    // A USB serial device ttyUSB<n> of the given product and serial number, leading to port.
    void Plug(const std::string& port, const std::string& serial,
              const std::string& product = AdapterDescription) {
        Tree.AddUsbTty("ttyUSB" + std::to_string(Plugged++), product, TtyKind::UsbSerial, port,
                       serial);
    }

    // nalvik-flash with arguments, seeing the fake tree as /sys and /dev (with the real /dev/pts
    // and /dev/null inside).
    std::unique_ptr<TChildProcess> Run(const std::vector<std::string>& arguments) const {
        const TDeviceRoots roots = Tree.Roots();
        std::vector<std::string> words = {
            "--mount",          "sh",        "-ec", Script, "sh", roots.Sys.string(),
            roots.Dev.string(), NALVIK_FLASH};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return std::make_unique<TChildProcess>(Unshare, words, "");
    }

private:
    static constexpr const char* Unshare = "/usr/bin/unshare";
    static constexpr const char* Script = R"(sys=$1 dev=$2; shift 2
mkdir -p "$dev/pts"; : > "$dev/null"
mount --bind /dev/pts "$dev/pts"; mount --bind /dev/null "$dev/null"
mount --bind "$sys" /sys; mount --rbind "$dev" /dev
exec "$@")";

    TFakeSysfs Tree;
    int Plugged = 0;
};

// A stand-in for a run: a shell script in place of the program.
std::string StandIn(const std::string& name, const std::string& script) {
    const auto path = std::filesystem::path(testing::TempDir()) / name;
    std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
}

std::string ReadAll(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int ch; (ch = std::fgetc(file)) != EOF;) text += static_cast<char>(ch);
    return text;
}

// A bench of one stand-in run on "/dev/stand-in", its input open and empty.
int RunStandInBench(cli::TSupervision supervision, cli::TBenchScreen& screen, std::FILE* out,
                    std::FILE* err) {
    cli::TBenchPlan plan;
    plan.Command = "query";
    plan.Ports = {"/dev/stand-in"};
    cli::TConsoleView view(stdin, out, err, cli::TRedraw::None);
    int answers[2];
    if (pipe(answers) != 0) return -1;
    supervision.Input = answers[0];
    const int status = cli::RunBench(plan, supervision, screen, view, nullptr);
    close(answers[0]);
    close(answers[1]);
    return status;
}

}  // namespace

TEST_P(WholeBench, ProgramsSeveralModulesAtOnceAndSaysWhichWereNot) {
    TSimModule clean("clean", {});
    TSimModule faulty("faulty", {"--drop-rate", "0.2", "--seed", "7"});
    TSimModule pulled("pulled", {"--line-model"});
    TSimModule old("old", {"--version", "04.30"});
    const THeldPort held(pulled.Port);
    for (TSimModule* sim : {&clean, &faulty, &pulled, &old}) Program().Name(*sim);
    const auto logFile = std::filesystem::path(testing::TempDir()) / "bench.log";
    std::filesystem::remove(logFile);

    const auto run =
        Program().Run({"program", "--yes", "--allow-test-images", "--progress", "json", "--log",
                       Program().PathOf(logFile), "--port", clean.Adapter, "--port", faulty.Adapter,
                       "--port", pulled.Adapter, "--port", old.Adapter});
    TChildProcess& bench = *run;
    // The cable of one is pulled once its programming run is under way.
    ASSERT_TRUE(bench.WaitForErrorOutput(
        "{\"adapter\":\"" + pulled.Adapter + "\",\"run\":\"program\",\"event\":\"progress\"",
        RunLimit))
        << bench.Err;
    const TFlash pulledFlash = pulled.Stop();
    EXPECT_EQ(bench.Wait(RunLimit), 1) << bench.Err;

    // Each row's outcome, and why.
    const auto modules = ModuleEvents(bench.Err);
    ASSERT_EQ(modules.size(), 4u) << bench.Err;
    const struct {
        std::string Adapter, Outcome, Reason;
    } rows[] = {
        {clean.Adapter, R"("before":"05.30","after":"05.30","outcome":"done")", ""},
        {faulty.Adapter, R"("outcome":"failed")", ""},
        {pulled.Adapter, R"("before":"05.30","after":"-","outcome":"failed")",
         "the adapter stopped answering or was lost"},
        {old.Adapter, R"("before":"04.30","after":"-","outcome":"refused")",
         texts::VersionNotSupported()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Adapter);
        ASSERT_TRUE(modules.count(row.Adapter)) << bench.Err;
        EXPECT_TRUE(Has(modules.at(row.Adapter), row.Outcome)) << modules.at(row.Adapter);
        EXPECT_TRUE(Has(modules.at(row.Adapter), row.Reason)) << modules.at(row.Adapter);
    }
    EXPECT_TRUE(Has(bench.Err, "completed on 1 of 4 modules: " + clean.Adapter)) << bench.Err;
    EXPECT_EQ(Lines(bench.Err).back(), R"({"event":"end","exit":1})");

    // Every module's flash as the soak judges one run.
    const auto reportedDone = [&](const TSimModule& sim) {
        return Has(bench.Out, sim.Adapter + ": " + texts::ProgrammingDone());
    };
    const struct {
        TSimModule* Sim;
        TFlash After;
        std::vector<soak::TOutcome> Allowed;
    } judged[] = {
        {&clean, clean.Stop(), {soak::TOutcome::Programmed}},
        {&faulty, faulty.Stop(), {soak::TOutcome::FailedMarkerSet, soak::TOutcome::WroteNothing}},
        {&pulled, pulledFlash, {soak::TOutcome::FailedMarkerSet}},
        {&old, old.Stop(), {soak::TOutcome::WroteNothing}},
    };
    for (const auto& j : judged) {
        SCOPED_TRACE(j.Sim->Adapter);
        std::string problem;
        const soak::TOutcome outcome = j.Sim->Judge(j.After, reportedDone(*j.Sim), problem);
        EXPECT_EQ(problem, "");
        EXPECT_NE(std::find(j.Allowed.begin(), j.Allowed.end(), outcome), j.Allowed.end())
            << soak::OutcomeName(outcome);
    }

    // The log file: one record per module, whole lines, and the exit status last.
    std::ifstream in(logFile);
    std::vector<std::string> records;
    for (std::string line; std::getline(in, line);) {
        if (line.ends_with('\r')) line.pop_back();
        EXPECT_EQ(line.substr(19, 10), " program: ") << line;
        if (Has(line, ": board ")) records.push_back(line.substr(29));
    }
    ASSERT_EQ(records.size(), 4u);
    for (const auto& record : records) EXPECT_TRUE(Has(record, " s")) << record;
    const auto recordOf = [&](const std::string& port) {
        for (const auto& record : records)
            if (record.starts_with(port + ": ")) return record;
        return std::string();
    };
    EXPECT_TRUE(recordOf(clean.Adapter)
                    .starts_with(clean.Adapter + ": board V17, version 05.30 -> 05.30, done, "))
        << recordOf(clean.Adapter);
    EXPECT_TRUE(Has(recordOf(old.Adapter), "version 04.30 -> -, refused: "))
        << recordOf(old.Adapter);
}

TEST(Bench, QueryAndVerifyRunOnEveryAdapterWithALinePerEventInTheUsersLanguage) {
    TSimModule first("query-first", {"--programmed"});
    TSimModule second("query-second", {"--programmed", "--change-block", "2F40"});
    const std::string english = "C.UTF-8", russian = "ru_RU.UTF-8";
    const struct {
        const char* Command;
        const std::string& Locale;
        int Status;
        std::vector<std::string> Err;
    } cases[] = {
        {"query",
         english,
         0,
         {first.Port + ": done: The module already holds version 05.30, which this program "
                       "writes: it needs no update",
          "completed on 2 of 2 modules"}},
        {"query",
         russian,
         0,
         {first.Port + ": готово: В модуле уже версия 05.30, которую записывает эта программа: "
                       "обновлять его не нужно",
          "выполнено на 2 из 2 модулей"}},
        {"verify",
         english,
         1,
         {first.Port + ": done: the module matches the image for V17",
          second.Port + ": failed: ranges that differ from the image for V17: 1",
          "not completed: " + second.Port}},
    };
    // The note each run of this build gives first, which no module's line repeats.
    const std::map<std::string, std::string> standInNote = {
        {english, "nalvik-flash: test build with stand-in firmware images"},
        {russian, "nalvik-flash: тестовая сборка с прошивками-заглушками"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + " in " + c.Locale);
        TChildProcess run("/usr/bin/env", {"LANGUAGE=", "LC_ALL=" + c.Locale, NALVIK_FLASH,
                                           c.Command, "--port", first.Port, "--port", second.Port});
        EXPECT_EQ(run.Wait(RunLimit), c.Status) << run.Err;
        for (const std::string& text : c.Err)
            EXPECT_TRUE(Has(run.Err, text)) << text << "\n" << run.Err;
        EXPECT_TRUE(Has(run.Out, second.Port + ": PCB: V17"))
            << "each run's log, named: " << run.Out;
        for (const TSimModule* sim : {&first, &second})
            EXPECT_FALSE(Has(run.Err, sim->Port + ": " + standInNote.at(c.Locale))) << run.Err;
    }
}

TEST_P(WholeBench, InterruptsReachEveryRun) {
    // The line model makes each run last minutes: time enough to interrupt both in their write
    // pass. The first Ctrl-C stops each at its next safe point; a second, pressed right after
    // it, quits them at once.
    const struct {
        const char* Name;
        int Interrupts;
        std::string Row;
    } cases[] = {
        {"interrupt", 1, R"("outcome":"stopped","reason":"")"},
        {"second request", 2, R"("outcome":"stopped","reason":"quit at once")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSimModule first("stop-first", {"--line-model"});
        TSimModule second("stop-second", {"--line-model"});
        for (TSimModule* sim : {&first, &second}) Program().Name(*sim);
        const auto run = Program().Run({"program", "--yes", "--allow-test-images", "--progress",
                                        "json", "--port", first.Adapter, "--port", second.Adapter});
        TChildProcess& bench = *run;
        for (const TSimModule* sim : {&first, &second})
            ASSERT_TRUE(bench.WaitForErrorOutput(
                "{\"adapter\":\"" + sim->Adapter + "\",\"run\":\"program\",\"event\":\"progress\"",
                RunLimit))
                << bench.Err;
        for (int i = 0; i < c.Interrupts; ++i) ASSERT_TRUE(Interrupt(bench)) << bench.Err;
        EXPECT_EQ(bench.Wait(RunLimit), 1) << bench.Err;
        const auto modules = ModuleEvents(bench.Err);
        for (const TSimModule* sim : {&first, &second}) {
            ASSERT_TRUE(modules.count(sim->Adapter)) << bench.Err;
            EXPECT_TRUE(Has(modules.at(sim->Adapter), c.Row)) << modules.at(sim->Adapter);
        }
        EXPECT_EQ(Lines(bench.Err).back(), R"({"event":"end","exit":1})");
    }
}

TEST(Bench, AllTakesEveryAdapterTheSearchFindsAndSerialAndPortMix) {
    if (!TDevicesInReach::Available()) GTEST_SKIP() << "needs root and unshare --mount";
    TSimModule first("all-first", {});
    TSimModule second("all-second", {});
    TSimModule other("all-other", {});
    TDevicesInReach devices;
    devices.Plug(first.Port, "SIM1");
    devices.Plug(second.Port, "SIM2");
    devices.Plug(other.Port, "OTHER", "Another USB device");

    // Every adapter found, each named by its serial number; the other device left alone.
    const auto all =
        devices.Run({"program", "--all", "--yes", "--allow-test-images", "--progress", "json"});
    EXPECT_EQ(all->Wait(RunLimit), 0) << all->Err;
    const auto modules = ModuleEvents(all->Err);
    EXPECT_EQ(modules.size(), 2u) << all->Err;
    for (const auto& [serial, sim] : {std::pair{"SIM1", &first}, std::pair{"SIM2", &second}}) {
        SCOPED_TRACE(serial);
        ASSERT_TRUE(modules.count(serial)) << all->Err;
        EXPECT_TRUE(Has(modules.at(serial), R"("after":"05.30","outcome":"done")"))
            << modules.at(serial);
        std::string problem;
        EXPECT_EQ(sim->Judge(sim->Stop(),
                             Has(all->Out, std::string(serial) + ": " + texts::ProgrammingDone()),
                             problem),
                  soak::TOutcome::Programmed)
            << problem;
    }

    // One adapter by its serial number, another by its port; the same one both ways is refused.
    const struct {
        const char* Name;
        std::vector<std::string> Adapters;
        int Status;
        std::string Err;
    } cases[] = {
        {"mixed", {"--serial", "SIM1", "--port", other.Port}, 0, "completed on 2 of 2 modules"},
        {"the same adapter twice",
         {"--serial", "SIM1", "--port", "/dev/ttyUSB0"},
         2,
         "--serial SIM1 and --port /dev/ttyUSB0 name the same adapter"},
    };
    TSimModule again("all-again", {});
    TDevicesInReach replugged;
    replugged.Plug(again.Port, "SIM1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> arguments = {"query"};
        arguments.insert(arguments.end(), c.Adapters.begin(), c.Adapters.end());
        const auto run = replugged.Run(arguments);
        EXPECT_EQ(run->Wait(RunLimit), c.Status) << run->Err;
        EXPECT_TRUE(Has(run->Err, c.Err)) << run->Err;
    }
}

TEST(Bench, ARunSilentPastTheLimitIsEndedAndItsRowFailed) {
    // Stand-ins for a run: one that tells its progress once and then nothing more, as a hung run
    // does; one that tells it now and then, longer in all than the limit, and ends well; one that
    // asks a question and waits for the answer, which does not come, longer than the limit.
    const std::string progress =
        R"('{"event":"progress","pass":"read","address":4352,"percent":1.0}')";
    const struct {
        const char* Name;
        std::string Script;
        std::string Row;
    } cases[] = {
        {"silent", "echo " + progress + " >&2; exec sleep 60",
         R"("outcome":"failed","reason":"the run said nothing for 2 s and was ended")"},
        {"speaking now and then",
         "for i in 1 2 3 4 5 6 7 8 9 10; do echo " + progress + " >&2; sleep 0.3; done",
         R"("outcome":"done")"},
        {"waiting for an answer",
         R"(echo '{"event":"question","text":"OK?"}' >&2; sleep 5; echo gave up >&2; exit 1)",
         R"("outcome":"failed","reason":"gave up")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        cli::TBenchScreen screen(err, cli::TScreenKind::Json, out);
        const int status = RunStandInBench(
            {.Program = StandIn("bench-stand-in", c.Script), .SilenceLimit = 2s}, screen, out, err);
        const std::string events = ReadAll(err);
        std::fclose(out);
        std::fclose(err);
        const auto modules = ModuleEvents(events);
        ASSERT_TRUE(modules.count("/dev/stand-in")) << events;
        EXPECT_TRUE(Has(modules.at("/dev/stand-in"), c.Row)) << modules.at("/dev/stand-in");
        EXPECT_EQ(status, c.Row.ends_with(R"("done")") ? 0 : 1);
    }
}

TEST(Bench, ARunIsHeardWhateverTheSupervisorsOwnOutputDoes) {
    // The person stops reading (a paused terminal, a pager): stdout and stderr are one pipe that
    // nobody reads until the run has said everything, far more than the pipe holds. The run
    // must be read all the while, finish, and lose no log line.
    const auto finished = std::filesystem::path(testing::TempDir()) / "bench-stand-in-finished";
    std::filesystem::remove(finished);
    const std::string script =
        "i=0; while [ $i -lt 20000 ]; do echo \"log line $i\"; i=$((i+1)); "
        "done; touch '" +
        finished.string() + "'";
    int screen[2];
    ASSERT_EQ(pipe(screen), 0);
    std::FILE* stalled = fdopen(screen[1], "w");
    std::string seen;
    bool finishedUnread = false;
    std::thread person([&] {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!std::filesystem::exists(finished) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        finishedUnread = std::filesystem::exists(finished);
        char chunk[4096];
        for (ssize_t n; (n = read(screen[0], chunk, sizeof chunk)) > 0;)
            seen.append(chunk, static_cast<std::size_t>(n));
    });
    std::FILE* notes = std::tmpfile();
    {
        cli::TBenchScreen lines(stalled, cli::TScreenKind::Lines, stalled);
        EXPECT_EQ(
            RunStandInBench({.Program = StandIn("bench-stand-in", script), .SilenceLimit = 2s},
                            lines, stalled, notes),
            0);
    }
    std::fclose(stalled);
    person.join();
    close(screen[0]);
    std::fclose(notes);
    EXPECT_TRUE(finishedUnread) << "the run was held up by the supervisor's output";
    EXPECT_TRUE(Has(seen, "/dev/stand-in: done"))
        << seen.substr(seen.size() - std::min<std::size_t>(seen.size(), 500));
    for (const int line : {0, 9999, 19999})
        EXPECT_TRUE(Has(seen, "/dev/stand-in: log line " + std::to_string(line) + "\n")) << line;
}

TEST(Bench, TheSilenceLimitCountsOnlyTheTimeTheSupervisorListened) {
    // The supervisor is held up for 30 s (stopped with Ctrl-Z) while its run goes on speaking:
    // the run is not silent for that, and ends well.
    const std::string progress =
        R"('{"event":"progress","pass":"read","address":4352,"percent":1.0}')";
    int calls = 0;
    const auto heldUp = [&calls] {
        return std::chrono::steady_clock::now() + (++calls > 5 ? 30s : 0s);
    };
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    cli::TBenchScreen screen(err, cli::TScreenKind::Json, out);
    const int status = RunStandInBench(
        {.Program = StandIn("bench-stand-in", "for i in 1 2 3 4 5 6 7 8 9 10; do echo " + progress +
                                                  " >&2; sleep 0.3; done"),
         .SilenceLimit = 2s,
         .Now = heldUp},
        screen, out, err);
    const std::string events = ReadAll(err);
    std::fclose(out);
    std::fclose(err);
    EXPECT_EQ(status, 0) << events;
    EXPECT_TRUE(Has(ModuleEvents(events)["/dev/stand-in"], R"("outcome":"done")")) << events;
}
