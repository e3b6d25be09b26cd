/*
 * Runs one command on several adapters side by side and reports how each ended. A single loop
 * waits for news from the child runs, feeds their lines and ends into the rows, hands the person's
 * answers to the runs that asked, and then looks at interrupts and silence. Each row starts with a
 * query, goes on to the command, and after a completed program run gets a second query for the new
 * version. Rows are found by index through two maps, one from child to row and one from row to its
 * present child. A row leaves the running state through EndRow, and the loop ends when no row is
 * running.
 */
#include "cli/Bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>

#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "front/AdaptersInReach.h"
#include "front/WindowTexts.h"
#include "runs/ChildRuns.h"
#include "texts/Translation.h"

namespace nalvik::cli {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

void AddAdaptersInReach(const std::vector<TListedDevice>& devices, TBenchPlan& plan) {
    // A device without a serial number goes to Ports under its path, since an empty serial could
    // not tell it from another.
    for (const TDeviceInfo& device : front::AdaptersInReach(devices))
        (device.Serial.empty() ? plan.Ports : plan.Serials)
            .push_back(device.Serial.empty() ? device.Path : device.Serial);
}

namespace {

// An adapter as one option names it: by the serial numbers and the device paths it is known by.
struct TNamedAdapter {
    std::string Option;
    std::vector<std::string> Serials, Paths;
};

// Asks the file system, so a link and the device it points to count as one. When that fails, for a
// missing path say, the names are compared as text.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(a, b, error);
    return error ? a == b : same;
}

// One shared serial number or one shared device is enough. Serial numbers are tried first, which
// needs no look at the file system.
bool SameAdapter(const TNamedAdapter& a, const TNamedAdapter& b) {
    for (const std::string& serial : a.Serials)
        if (std::count(b.Serials.begin(), b.Serials.end(), serial)) return true;
    for (const std::string& path : a.Paths)
        for (const std::string& other : b.Paths)
            if (SameFile(path, other)) return true;
    return false;
}

}  // namespace

// Widens each option with what the device list knows about it, then compares the options in pairs.
// If the list shows serial A at /dev/ttyUSB0, "--serial A" gains that path and matches "--port
// /dev/ttyUSB0". A serial given twice matches itself even when no listed device has it.
std::optional<std::pair<std::string, std::string>> AdapterNamedTwice(
    const TBenchPlan& plan, const std::vector<TListedDevice>& devices) {
    std::vector<TNamedAdapter> named;
    for (const std::string& serial : plan.Serials) {
        TNamedAdapter adapter{"--serial " + serial, {serial}, {}};
        for (const TListedDevice& device : devices)
            if (device.Device.Serial == serial) adapter.Paths.push_back(device.Device.Path);
        named.push_back(std::move(adapter));
    }
    for (const std::string& port : plan.Ports) {
        TNamedAdapter adapter{"--port " + port, {}, {port}};
        // Devices without a serial number add nothing here: an empty string in two lists would
        // make two different ports look like one adapter.
        for (const TListedDevice& device : devices)
            if (!device.Device.Serial.empty() && SameFile(device.Device.Path, port))
                adapter.Serials.push_back(device.Device.Serial);
        named.push_back(std::move(adapter));
    }
    for (std::size_t i = 0; i < named.size(); ++i)
        for (std::size_t j = i + 1; j < named.size(); ++j)
            if (SameAdapter(named[i], named[j]))
                return std::make_pair(named[i].Option, named[j].Option);
    return std::nullopt;
}

namespace {

// The supervisor of one bench: its rows, their runs, the questions waiting for the person.
class TBench {
public:
    // Rows is filled here, serials before ports, and does not change size afterwards, so the
    // indexes in ChildRow and the references that methods take to a row stay valid.
    TBench(const TBenchPlan& plan, const TSupervision& supervision, TBenchScreen& screen,
           TConsoleView& view, TLogFile* logFile)
        : Plan(plan),
          Limits(supervision),
          Screen(screen),
          View(view),
          LogFile(logFile),
          Runs(supervision.Program, supervision.Input) {
        const auto add = [this](const std::string& option, const std::string& name) {
            TBenchRow row;
            row.Adapter = name;
            row.Address = {option, name};
            Rows.push_back(std::move(row));
        };
        for (const std::string& serial : plan.Serials) add("--serial", serial);
        for (const std::string& port : plan.Ports) add("--port", port);
        Ignored = {front::texts::StandInNote(), front::texts::OutputsNotKept(),
                   front::texts::OutputsKept()};
    }

    int Run() {
        // Whatever the command, the first run is a query; AfterQuery decides from its result
        // whether the command follows.
        for (std::size_t i = 0; i < Rows.size(); ++i) StartRun(i, "query");
        while (std::any_of(Rows.begin(), Rows.end(),
                           [](const TBenchRow& row) { return row.State == TRowState::Running; })) {
            // Input is wanted only while a question waits and the input is still open.
            const TChildNews news = Runs.Wait(WaitStep, !Questions.empty() && !InputEnded);
            // Listened must move on before the lines are handled, since OnLine stamps each run
            // with it; otherwise the wait just over would count as silence of a run that has just
            // spoken.
            Listen();
            // Lines go before ends: OnEnd judges a run by the outcome and last log line that its
            // own lines left in the row.
            for (const auto& line : news.Lines) OnLine(line);
            for (const auto& end : news.Ends) OnEnd(end);
            if (news.InputEnded) InputEnded = true;
            for (const std::string& answer : news.Input) AnswerQuestion(answer);
            // After the end of input nobody can answer, so each waiting question gets an empty
            // answer instead of holding up its run. The flag stays set, which covers questions
            // asked in later rounds.
            if (InputEnded)
                while (!Questions.empty()) AnswerQuestion("");
            PassInterruptsOn();
            EndSilentRuns();
            Screen.Redraw(Rows);
        }
        // Finish empties the screen's queue first, because Summarize writes through the view and
        // its notes belong below the table.
        Screen.Finish(Rows);
        return Summarize();
    }

private:
    TBenchRow& RowOf(int child) { return Rows[ChildRow.at(child)]; }

    void StartRun(std::size_t index, const std::string& command) {
        TBenchRow& row = Rows[index];
        // Set for the row's first run only, so the duration covers the queries and the command
        // together.
        if (row.State == TRowState::Waiting) row.Started = TClock::now();
        std::vector<std::string> arguments = BeginRun(row, command);
        // The plan's options belong to the command; the queries around a program or verify run go
        // without them.
        if (command == Plan.Command)
            arguments.insert(arguments.end(), Plan.RunOptions.begin(), Plan.RunOptions.end());
        std::string whyNot;
        const int child = Runs.Start(arguments, whyNot);
        // No child exists here, so the maps stay untouched and the row ends at once, while other
        // rows go on.
        if (child < 0)
            return EndRow(row, TRowState::Failed, Tr("cannot start a run: {1}", {whyNot}));
        row.State = TRowState::Running;
        ChildRow[child] = index;
        RowChild[index] = child;
        // Silence is counted from the start of the run, not from the start of the bench.
        LastHeard[child] = Listened;
        if (Screen.Mode() == TScreenKind::Lines)
            Screen.Say(row.Adapter + ": " + Translate(command.c_str()));
    }

    void OnLine(const TChildNews::TLine& line) {
        TBenchRow& row = RowOf(line.Child);
        LastHeard[line.Child] = Listened;
        if (!line.Stderr) {  // a log line of the run
            const std::string text = row.Adapter + ": " + line.Text;
            Screen.Log(text);
            WriteToLogFile(text);
            return;
        }
        const auto event = ParseChildEvent(line.Text);
        if (!event) {  // not an event: whatever the run said on its way out
            row.LastMessage = line.Text;
            return;
        }
        // Line mode reports progress once per ten percent: 19.8 to 20.1 goes from 1 to 2 and is
        // said, 20.1 to 24.0 stays at 2 and is not. The -1 for no progress yet lets a first 0.0
        // through.
        const int tenthBefore = row.Percent < 0 ? -1 : static_cast<int>(row.Percent / 10);
        ApplyEvent(row, *event, Ignored);
        if (Screen.Mode() == TScreenKind::Json) {
            const std::string json = WithBenchFields(line.Text, row.Adapter, row.Run);
            // Progress may be dropped when the output is behind, other events may not. The end of
            // a single run is not passed on; EndRow sends one module event for the whole row
            // instead.
            if (event->Event == "progress")
                Screen.ProgressEvent(json);
            else if (event->Event != "end")
                Screen.Event(json);
        } else if (Screen.Mode() == TScreenKind::Lines && event->Event == "progress" &&
                   static_cast<int>(row.Percent / 10) != tenthBefore) {
            Screen.Say(row.Adapter + ": " + StateText(row));
        } else if (Screen.Mode() == TScreenKind::Lines && event->Event == "message" &&
                   !std::count(Ignored.begin(), Ignored.end(), event->Text)) {
            Screen.Say(row.Adapter + ": " + event->Text);
        }
        if (event->Event == "question") {
            QuestionText[line.Child] = event->Text;
            Questions.push_back(line.Child);
            // A size of one means no other question was open. Later ones wait in the queue until
            // AnswerQuestion or OnEnd gets to them.
            if (Questions.size() == 1) Ask();
        }
    }

    // The question at the head of the queue, put to the person with the adapter it is about.
    void Ask() {
        const int child = Questions.front();
        const TBenchRow& row = RowOf(child);
        if (Screen.Mode() == TScreenKind::Json) return;  // the event went out with the adapter
        // While held, the table is not redrawn, so it cannot overwrite the prompt.
        Screen.Hold(true);
        Screen.Say(Tr("{1} asks: {2}", {row.Adapter, QuestionText[child]}));
        Screen.Say(Translate("Type OK and Enter to continue; anything else cancels: "));
    }

    // Gives the answer to the run at the head of the queue, the one whose question is on the
    // screen. A line that comes when no question is open is dropped.
    void AnswerQuestion(const std::string& answer) {
        if (Questions.empty()) return;
        const int child = Questions.front();
        Questions.pop_front();
        Runs.Answer(child, answer);
        // Listened went on while the person was thinking. With a limit of 60 s, a question asked
        // at 100 s and answered at 190 s would otherwise get its run ended for 90 s of silence.
        LastHeard[child] = Listened;
        if (Screen.Mode() != TScreenKind::Json)
            Screen.Say(
                RowOf(child).Adapter + ": " +
                (IsOkAnswer(answer) ? Translate("answer: OK") : Translate("answer: Cancel")));
        Screen.Hold(false);
        if (!Questions.empty()) Ask();
    }

    // Decides what follows the end of a run. The order of the checks matters: a row already ended,
    // a signal and a quit come before any reading of the exit status as a result.
    void OnEnd(const TChildNews::TEnd& end) {
        const std::size_t index = ChildRow.at(end.Child);
        TBenchRow& row = Rows[index];
        // Done before StartRun can enter the row's next child under the same index, and so that no
        // interrupt or kill goes to a child that has ended.
        RowChild.erase(index);
        // Read before the erase below, which removes the evidence. If the ended run's question was
        // on the screen, its prompt is over and the next question takes its place.
        const bool wasAsking = !Questions.empty() && Questions.front() == end.Child;
        std::erase(Questions, end.Child);
        if (wasAsking) {
            Screen.Hold(false);
            if (!Questions.empty()) Ask();
        }
        if (row.State != TRowState::Running) return;  // ended by the supervisor
        if (end.Signal != 0)
            return EndRow(row, TRowState::Failed,
                          Tr("the run ended by signal {1}", {std::to_string(end.Signal)}));
        if (end.Status == ExitQuit) return EndRow(row, TRowState::Stopped, Tr("quit at once"));
        if (row.Run == "query" && !row.QueryAfter) return AfterQuery(index, end.Status);
        // The command had already completed, so the exit status of this second query does not
        // change the result.
        if (row.QueryAfter) return EndRow(row, TRowState::Done, {});  // the version after, if read
        if (end.Status == ExitCompleted) {
            // Only programming changes the version and needs a second query. After an interrupt no
            // further run is started, and the row ends as done without it.
            if (Plan.Command != "program" || InterruptCount() > 0)
                return EndRow(row, TRowState::Done, Plan.Command == "verify" ? row.LastLog : "");
            // Set before the start, so that the end of this query is not taken for that of the
            // first one.
            row.QueryAfter = true;
            return StartRun(index, "query");
        }
        const std::string reason = ReasonOf(row);
        if (row.Outcome == "stopped") return EndRow(row, TRowState::Stopped, {});
        if (row.Outcome == "refused") return EndRow(row, TRowState::Refused, reason);
        if (row.Outcome == "cancelled")
            return EndRow(row, TRowState::Failed, Tr("cancelled at: {1}", {reason}));
        EndRow(row, TRowState::Failed, reason);
    }

    // The query before the command: the board and the version before; then the command, unless
    // the module cannot be updated or the person asked to stop.
    void AfterQuery(std::size_t index, int status) {
        TBenchRow& row = Rows[index];
        if (status != ExitCompleted) return EndRow(row, TRowState::Failed, ReasonOf(row));
        if (Plan.Command == "query") return EndRow(row, TRowState::Done, row.LastLog);
        if (row.Unsupported) return EndRow(row, TRowState::Refused, row.LastLog);
        // An interrupt that comes after this check still reaches the new run: StartRun enters it
        // in RowChild, and PassInterruptsOn has not yet passed that request on.
        if (InterruptCount() > 0) return EndRow(row, TRowState::Stopped, {});
        StartRun(index, Plan.Command);
    }

    // State, reason and end time are set first because the texts below are made from them.
    // RowChild is left to OnEnd, so callers may end rows while they walk that map.
    void EndRow(TBenchRow& row, TRowState state, const std::string& reason) {
        row.State = state;
        row.Reason = reason;
        row.Ended = TClock::now();
        if (Screen.Mode() == TScreenKind::Lines) Screen.Say(row.Adapter + ": " + StateText(row));
        if (Screen.Mode() == TScreenKind::Json) Screen.Event(ModuleEvent(row));
        WriteToLogFile(ModuleRecord(row));
    }

    // First request: every run stops at its next safe point; second: every run quits at once,
    // and what has not quit within the bound is ended.
    void PassInterruptsOn() {
        const int requests = InterruptCount();
        // Passed stops at two, so further requests change nothing. Two requests within one round
        // are both passed on in that round, the gentle one first.
        for (; Passed < requests && Passed < 2; ++Passed) {
            for (const auto& [index, child] : RowChild) Runs.Interrupt(child, Passed > 0);
            if (Passed == 0)
                Screen.Say("nalvik-flash: " +
                           Tr("stopping every run at its next safe point (press Ctrl-C again to "
                              "quit them now)"));
            else
                QuitBy = TClock::now() + Limits.QuitLimit;
        }
        if (Passed < 2 || TClock::now() < QuitBy) return;
        for (const auto& [index, child] : RowChild) {
            // A row can have ended while the end of its child is still to be reported; it must not
            // be ended a second time.
            if (Rows[index].State != TRowState::Running) continue;
            Runs.Kill(child);
            EndRow(Rows[index], TRowState::Stopped, Tr("ended: it did not quit"));
        }
    }

    // The time the supervisor listened: a step of the loop counts no more than a wait and some
    // work, so that a supervisor held up (stopped with Ctrl-Z, starved of the processor) never
    // counts its own absence against its runs.
    void Listen() {
        const TClock::time_point now = Limits.Now();
        // The first call has no earlier time to measure from and just sets LoopAt. Later, a
        // supervisor stopped for 300 s adds 1.1 s, the value of MaxStep.
        if (LoopAt != TClock::time_point{})
            Listened += std::min<TClock::duration>(now - LoopAt, MaxStep);
        LoopAt = now;
    }

    void EndSilentRuns() {
        for (const auto& [index, child] : RowChild) {
            // Any place in the queue counts, since a run whose question has not been shown yet is
            // waiting for the person too.
            const bool asking = std::count(Questions.begin(), Questions.end(), child) > 0;
            if (asking || Listened - LastHeard[child] < Limits.SilenceLimit ||
                Rows[index].State != TRowState::Running)
                continue;
            Runs.Kill(child);
            EndRow(Rows[index], TRowState::Failed,
                   Tr("the run said nothing for {1} s and was ended",
                      {std::to_string(Limits.SilenceLimit.count())}));
        }
    }

    // Seconds with the locale's decimal separator, as progress has it; Json keeps the point.
    static std::string Duration(const TBenchRow& row, bool forJson = false) {
        const double seconds = std::chrono::duration<double>(row.Ended - row.Started).count();
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", seconds);
        std::string result = text;
        if (forJson) std::replace(result.begin(), result.end(), ',', '.');
        return result;
    }

    // The record of one module: adapter, board, version before and after, outcome, duration.
    std::string ModuleRecord(const TBenchRow& row) const {
        return Tr("{1}: board {2}, version {3} -> {4}, {5}, {6} s",
                  {row.Adapter, row.Board, row.Before, row.After, StateText(row), Duration(row)});
    }

    std::string ModuleEvent(const TBenchRow& row) const {
        // Indexed by the state's value, so the order must follow TRowState. The words are not
        // translated: a program reading the events gets the same ones in any language.
        static const char* Names[] = {"waiting", "running", "done", "stopped", "failed", "refused"};
        return "{\"event\":\"module\",\"adapter\":" + JsonString(row.Adapter) +
               ",\"board\":" + JsonString(row.Board) + ",\"before\":" + JsonString(row.Before) +
               ",\"after\":" + JsonString(row.After) +
               ",\"outcome\":" + JsonString(Names[static_cast<int>(row.State)]) +
               ",\"reason\":" + JsonString(row.Reason) + ",\"seconds\":" + Duration(row, true) +
               "}";
    }

    void WriteToLogFile(const std::string& text) {
        if (!LogFile) return;
        LogFile->Write(text);
        // A failed write is told on the screen and does not stop the bench.
        if (const std::string failure = LogFile->TakeFailure(); !failure.empty())
            Screen.Say("nalvik-flash: " + failure);
    }

    int Summarize() {
        std::vector<std::string> done, notDone;
        for (const TBenchRow& row : Rows)
            (row.State == TRowState::Done ? done : notDone).push_back(row.Adapter);
        const auto join = [](const std::vector<std::string>& names) {
            std::string text;
            for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
            return text;
        };
        if (!done.empty())
            View.Note(Tr("completed on {1} of {2} modules: {3}",
                         {std::to_string(done.size()), std::to_string(Rows.size()), join(done)}));
        for (const TBenchRow& row : Rows)
            if (row.State != TRowState::Done)
                View.Note(Tr("not completed: {1}", {row.Adapter + " (" + StateText(row) + ")"}));
        // One row that is not done makes the whole bench not completed. A plan without adapters
        // counts as completed.
        return notDone.empty() ? ExitCompleted : ExitNotCompleted;
    }

    // Plan and limits are references to the caller's objects; the bench lives within one RunBench
    // call.
    const TBenchPlan& Plan;
    const TSupervision& Limits;
    TBenchScreen& Screen;
    TConsoleView& View;
    TLogFile* LogFile;
    std::vector<TBenchRow> Rows;
    std::vector<std::string> Ignored;
    TChildRuns Runs;
    // Entries stay after a run has ended, unlike those of RowChild, because its row is still
    // looked up by child.
    std::map<int, std::size_t> ChildRow;
    std::map<std::size_t, int> RowChild;  // the running child of each row
    static constexpr auto WaitStep = 100ms;
    static constexpr auto MaxStep = WaitStep + 1s;
    TClock::duration Listened{};  // see Listen
    TClock::time_point LoopAt;
    std::map<int, TClock::duration> LastHeard;  // when each run last spoke, in Listened
    std::deque<int> Questions;  // children waiting for an answer, the first one asked
    std::map<int, std::string> QuestionText;
    bool InputEnded = false;
    int Passed = 0;  // interrupt requests passed on to the runs
    // Has a meaning only once Passed is two.
    TClock::time_point QuitBy;
};

}  // namespace

int RunBench(const TBenchPlan& plan, const TSupervision& supervision, TBenchScreen& screen,
             TConsoleView& view, TLogFile* logFile) {
    return TBench(plan, supervision, screen, view, logFile).Run();
}

}  // namespace nalvik::cli
