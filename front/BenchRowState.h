// One adapter's row of a bench, as the command line's table and the window's both keep it: what
// its runs told so far, and how it ended. Filled from the child runs' events; pure.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "runs/ChildEvent.h"

namespace nalvik::front {

enum class TRowState { Waiting, Running, Done, Stopped, Failed, Refused };

struct TBenchRow {
    std::string Adapter;               // the serial number or the port, as the table names it
    std::vector<std::string> Address;  // what names it to a run: --serial SN or --port PATH
    std::string Board = "-", Before = "-", After = "-";
    std::string Run;          // the child's command now ("query", "program", ...)
    bool QueryAfter = false;  // the query after a programming run
    std::string Pass;         // of the last progress event
    double Percent = -1;      // -1: no progress yet
    TRowState State = TRowState::Waiting;
    std::string Reason;  // why it ended so (failed, refused), or what it found
    std::chrono::steady_clock::time_point Started, Ended;

    // What the running child said last: its run's outcome, and the texts a reason is taken from.
    std::string Outcome, LastLog, LastMessage;
    bool Unsupported = false;  // the query found a version this program does not update
};

// The row after one event of its running child. ignoredMessages: notes every run gives (the
// stand-in images, the warning confirmed once for all), which are no reason for an ending.
void ApplyEvent(TBenchRow& row, const cli::TChildEvent& event,
                const std::vector<std::string>& ignoredMessages);

// What the child said that explains its ending: its last note, else its last log line.
std::string ReasonOf(const TBenchRow& row);

// The row made ready for its next run (command: "query", "program", ...), what the last run said
// forgotten; the run's arguments that every bench gives: the command, the adapter, JSON events.
std::vector<std::string> BeginRun(TBenchRow& row, const std::string& command);

}  // namespace nalvik::front
