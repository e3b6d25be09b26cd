/*
 * Keeps a row in step with its child: BeginRun clears what the previous run said, ApplyEvent then
 * folds in each event, and ReasonOf reads the explanation of an ending from what was gathered.
 * Board, Before and After outlive BeginRun, so they stay in the table across runs.
 */
#include "front/BenchRowState.h"

#include <algorithm>

#include "front/VersionLine.h"
#include "update/UpdateTexts.h"

namespace nalvik::front {

namespace {

std::string WithoutProgramName(const std::string& text) {
    static const std::string Prefix = "nalvik-flash: ";
    return text.starts_with(Prefix) ? text.substr(Prefix.size()) : text;
}

}  // namespace

void ApplyEvent(TBenchRow& row, const cli::TChildEvent& event,
                const std::vector<std::string>& ignoredMessages) {
    if (event.Event == "progress") {
        row.Pass = event.Pass;
        row.Percent = event.Percent;
    } else if (event.Event == "log") {
        row.LastLog = event.Text;
        std::string board, version;
        // The same version line serves both queries: QueryAfter decides whether "05.30" lands in
        // After or Before.
        if (ParseVersionLine(event.Text, board, version)) {
            row.Board = board;
            (row.QueryAfter ? row.After : row.Before) = version;
        }
        if (event.Text == nalvik::texts::VersionNotSupported()) row.Unsupported = true;
    } else if (event.Event == "message" || event.Event == "question") {
        // Ignored notes are matched by their whole text, before the program's name is cut off.
        if (std::find(ignoredMessages.begin(), ignoredMessages.end(), event.Text) ==
            ignoredMessages.end())
            row.LastMessage = WithoutProgramName(event.Text);
    } else if (event.Event == "outcome") {
        row.Outcome = event.Outcome;
    }
}

std::string ReasonOf(const TBenchRow& row) {
    return row.LastMessage.empty() ? row.LastLog : row.LastMessage;
}

std::vector<std::string> BeginRun(TBenchRow& row, const std::string& command) {
    row.Run = command;
    // Negative rather than 0, so that "no progress yet" differs from a reported 0 %.
    row.Percent = -1;
    row.Outcome.clear();
    row.LastLog.clear();
    row.LastMessage.clear();
    std::vector<std::string> arguments = {command};
    arguments.insert(arguments.end(), row.Address.begin(), row.Address.end());
    arguments.insert(arguments.end(), {"--progress", "json"});
    return arguments;
}

}  // namespace nalvik::front
