// What the bench shows on stderr: on a terminal, the table redrawn in place (only when it changed
// and at most ten times a second, as the single run's bar), with notes and questions written above
// it; otherwise one line per event; with --progress json, the children's events as they come.
// Everything goes out through a queue of its own, so that a person who stops reading never holds
// up the runs: a redraw or a progress event is dropped while earlier output waits, nothing else.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/BenchRow.h"
#include "cli/OutputQueue.h"

namespace nalvik::cli {

enum class TScreenKind { Table, Lines, Json };

class TBenchScreen {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    // err: the person's screen; out: where the runs' log lines go.
    TBenchScreen(std::FILE* err, TScreenKind kind, std::FILE* out = stdout,
                 TClock clock = std::chrono::steady_clock::now)
        : Err(err), Out(out), Kind(kind), Clock(std::move(clock)) {}

    TScreenKind Mode() const { return Kind; }
    // The table as the rows stand (Table alone; held back within the interval unless now).
    void Redraw(const std::vector<TBenchRow>& rows, bool now = false);
    // A line for the person: above the table, or on its own line; a message event in Json.
    void Say(const std::string& text);
    // A log line on out, with the table kept intact.
    void Log(const std::string& text);
    // One whole JSON line (Json alone).
    void Event(const std::string& json);
    // A JSON line that only tells where a run stands, dropped while earlier output waits.
    void ProgressEvent(const std::string& json);
    // No redraws while a question waits for its answer on the terminal (they would break the
    // line being typed); Say still writes.
    void Hold(bool hold) { Held = hold; }
    // The last table, and the cursor below it for what follows, once everything is written.
    void Finish(const std::vector<TBenchRow>& rows);

private:
    void Write(std::FILE* stream, const std::string& text);
    std::string Erase();
    std::string Draw(const std::vector<std::string>& lines);

    std::FILE* Err;
    std::FILE* Out;
    TScreenKind Kind;
    TClock Clock;
    bool Held = false;
    std::vector<std::string> Drawn;  // the lines the terminal shows below the notes
    std::vector<TBenchRow> Last;     // the rows of the last Redraw, for Say to draw again
    std::chrono::steady_clock::time_point DrawnAt;
    TOutputQueue Queue;  // last: gone first, having written everything
};

}  // namespace nalvik::cli
