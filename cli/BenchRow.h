// One adapter's row of the bench: what its runs told so far, and how it ended. Filled from the
// child runs' events; pure, so that the table's texts are tested without processes.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "front/VersionLine.h"
#include "runs/ChildEvent.h"

namespace nalvik::cli {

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
void ApplyEvent(TBenchRow& row, const TChildEvent& event,
                const std::vector<std::string>& ignoredMessages);

using front::ParseVersionLine;

// What the child said that explains its ending: its last note, else its last log line.
std::string ReasonOf(const TBenchRow& row);

// The table: a header, then one line per row.
std::string TableHeader();
std::string RowLine(const TBenchRow& row);
// The row in lines of at most width characters: its state, a refusal's reason say, goes on under
// the state column, broken between words, rather than being cut.
std::vector<std::string> RowLines(const TBenchRow& row, std::size_t width);
// text cut to width characters (a UTF-8 sequence counts one), so that a terminal never wraps it.
std::string FitWidth(const std::string& text, std::size_t width);
// done, stopped, failed, refused (translated); the progress while running.
std::string StateText(const TBenchRow& row);

}  // namespace nalvik::cli
