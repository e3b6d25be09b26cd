// The bench: one command (query, program, verify) on several adapters at once, each run in a
// child process of this program, under a supervisor that keeps the table, answers each run's
// questions for that run alone, passes interrupts on, and sums up.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/BenchScreen.h"
#include "cli/ConsoleView.h"
#include "cli/LogFile.h"
#include "link/driver/DeviceChoice.h"
#include "runs/ChildRuns.h"

namespace nalvik::cli {

struct TBenchPlan {
    std::string Command;                  // "query", "program" or "verify"
    std::vector<std::string> Serials;     // --serial, repeated
    std::vector<std::string> Ports;       // --port, repeated
    std::vector<std::string> RunOptions;  // passed to every run: --factory-outputs, ...
};

// The adapters that --all takes from the devices in reach: those of the backend that sees the
// most of them (two backends may see the same adapter), each named by its serial number when it
// has one, else by its path.
void AddAdaptersInReach(const std::vector<TListedDevice>& devices, TBenchPlan& plan);

// Two options of the plan that name the same adapter, as a person gave them ("--serial A",
// "--port P"): the same serial number, the same serial device by any path, or a serial number
// and the serial device of the adapter that has it among devices. Nothing when each names an
// adapter of its own: two runs on one adapter would disturb each other.
std::optional<std::pair<std::string, std::string>> AdapterNamedTwice(
    const TBenchPlan& plan, const std::vector<TListedDevice>& devices);

// How the supervisor keeps its runs: the program each run is, where the person's answers come
// from, how long a run may stay silent (no line, and no question waiting for the person) while
// the supervisor listens before it counts as hung and is ended, how long runs get to quit after
// a second interrupt, and the clock the silence is measured on. The defaults are this program's.
struct TSupervision {
    std::string Program = ThisProgram();
    int Input = 0;  // stdin
    std::chrono::seconds SilenceLimit{60};
    std::chrono::seconds QuitLimit{10};
    std::function<std::chrono::steady_clock::time_point()> Now = std::chrono::steady_clock::now;
};

// Runs the plan's command on every adapter it names; the exit status: ExitCompleted only when
// every module's run completed. view: the confirmation, the notes and the end; logFile: one line
// per module, and each run's log lines, or null.
int RunBench(const TBenchPlan& plan, const TSupervision& supervision, TBenchScreen& screen,
             TConsoleView& view, TLogFile* logFile);

}  // namespace nalvik::cli
