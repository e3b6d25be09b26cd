// The update procedures' view on a console: the log on stdout, one line per log line, and
// everything meant for the person at the keyboard (progress, questions, errors) on stderr, so
// that stdout can be captured or piped as the record of the run.
#pragma once

#include <cstdio>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "cli/LogFile.h"
#include "cli/ProgressLine.h"
#include "runs/JsonEvents.h"
#include "update/RunOutcome.h"
#include "update/UpdateView.h"

namespace nalvik::cli {

class TConsoleView : public UpdateView {
public:
    // in: where answers come from; redraw: how err draws a bar in place, None when in and err
    // are not a terminal (then no bar is drawn and questions are not prompted for).
    TConsoleView(std::FILE* in, std::FILE* out, std::FILE* err, TRedraw redraw);

    void ClearLog() override {}
    void AddLogLine(const std::string& text) override;
    void RefreshLog() override;
    void SetProgress(int position, int maximum) override;
    void SetPercentText(const std::string& text) override;
    bool AskOkCancel(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void SetModeQueryEnabled(bool) override {}
    void ProcessEvents() override;
    void Beep(unsigned frequencyHz, unsigned durationMs) override;

    // A notice for the person (stderr), with the progress bar kept intact.
    void Note(const std::string& text);
    // A notice from any thread, written at the view's next call on the user-interface thread.
    void PostNote(const std::string& text);
    // Ends the progress bar's line.
    void FinishProgress();
    // How the update procedure ended, for the JSON events (a bench's supervisor reads it).
    void ReportOutcome(TRunOutcome outcome);
    // The end of the command, with its exit status, for the log file and the JSON events.
    void End(int exitStatus);

    // --progress json: stderr carries one JSON object per line instead of the bar and the
    // texts.
    void UseJsonEvents() { Json = true; }
    // Where a progress position stands, for the JSON events (default: the programming run).
    void SetProgressPlace(TPlaceOf place) { Place = std::move(place); }
    // --log FILE: every log line is also appended there.
    void CopyLogTo(TLogFile* file) { LogCopy = file; }

    // Requested once the user interrupts (Ctrl-C): a run given it stops at its next safe point.
    std::stop_token StopToken() const { return Stop.get_token(); }

    // Every line written to the log, in order.
    const std::vector<std::string>& LogLines() const { return Lines; }
    // The last question or error the update procedure put to the person; empty: none.
    const std::string& LastQuestionOrError() const { return LastShown; }

private:
    void WriteNote(const std::string& text);
    void WritePostedNotes();
    void WriteEvent(const std::string& json);
    void WriteToLogFile(const std::string& text);
    // Says once that an interrupt was asked for.
    void NoteInterrupt();

    std::FILE* In;
    std::FILE* Out;
    std::FILE* Err;
    bool Terminal;
    TProgressLine Progress;
    bool Json = false;
    TPlaceOf Place = ProgramRunPlace;
    TLogFile* LogCopy = nullptr;
    bool InterruptNoted = false;
    std::stop_source Stop;
    int Position = 0;
    int Maximum = 0;
    std::vector<std::string> Lines;
    std::string LastShown;
    std::mutex PostedLock;
    std::vector<std::string> Posted;
};

// An answer typed for an OK/Cancel question: "ok", or the Cyrillic "ок" or "да", in any case and
// in any encoding a Russian Windows or Linux gives (blanks around it allowed), means OK; anything
// else, and no answer at all, means Cancel.
bool IsOkAnswer(const std::string& line);

}  // namespace nalvik::cli
