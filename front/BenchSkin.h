// What the window of several modules ("Несколько модулей") needs from a window skin: its table
// of one row per adapter, its start button and summary line, and modal boxes over it. As with
// TWindowSkin, the skin decides nothing: it shows what TBenchLogic sets and hands it every action
// of the user, on the user-interface thread.
#pragma once

#include <cstddef>
#include <string>

namespace nalvik::front {

// One row of the table as the skin shows it: texts in the columns of BenchColumns(), and the
// bar (0-1000, tenths of a percent).
struct TBenchRowView {
    std::string Adapter, Board, Before, After, State;
    int Progress = 0;
    bool operator==(const TBenchRowView&) const = default;
};

class TBenchSkin {
public:
    virtual ~TBenchSkin() = default;

    // Opens the window modally with rows empty rows and returns when it has closed. Meanwhile
    // the skin calls TBenchLogic::Tick every TBenchLogic::TickPeriod, StartClicked for its
    // button, EscapePressed for Escape and CloseRequested for its close button (closing only
    // when that returns true).
    virtual void ShowBench(std::size_t rows) = 0;
    // Closes the window once the runs a close was asked during have ended.
    virtual void CloseBench() = 0;
    virtual void SetBenchRow(std::size_t index, const TBenchRowView& row) = 0;
    virtual void SetBenchStartEnabled(bool enabled) = 0;
    // The line under the table.
    virtual void SetBenchSummary(const std::string& text) = 0;

    // Modal boxes in front of the window. A question with OK and Cancel (true for OK; closing
    // the box counts as Cancel); the warning for every module, OK and Cancel; a plain message.
    virtual bool AskBenchQuestion(const std::string& text) = 0;
    virtual bool AskBenchWarning(const std::string& text) = 0;
    virtual void ShowBenchMessage(const std::string& text) = 0;
};

}  // namespace nalvik::front
