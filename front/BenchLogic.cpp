/*
 * Runs one child process per adapter and carries the whole table through querying, one warning,
 * programming and a second query. StartClicked starts the queries, and Tick then hands each
 * child's lines to OnLine and its ending to OnEnd. Endings lead to AfterEveryRun, which moves the
 * phase on once no child is left. Table, Ready, Child and LastHeard are parallel and share the
 * row's index. The skin's boxes are modal while its timer keeps ticking, so state can change
 * during a call that asks something, and BoxOpen and Phase guard against that.
 */
#include "front/BenchLogic.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "front/AdaptersInReach.h"
#include "front/ModuleSurvey.h"
#include "front/WindowTexts.h"
#include "runs/ChildRuns.h"

namespace nalvik::front {

using namespace std::chrono_literals;

std::vector<TBenchAdapter> BenchAdapters(const std::vector<TListedDevice>& devices,
                                         const std::vector<std::string>& ports) {
    // The lookup compares the last address word and searches the list as it grows, so a port given
    // twice gets one row. With a device without a serial number at /dev/ttyUSB0 and the ports
    // /dev/ttyUSB0 and /dev/ttyUSB1, only the second port is added.
    std::vector<TBenchAdapter> adapters;
    const auto named = [&](const std::string& path) {
        return std::any_of(adapters.begin(), adapters.end(), [&](const TBenchAdapter& adapter) {
            return adapter.Address.back() == path;
        });
    };
    for (const TDeviceInfo& device : AdaptersInReach(devices)) {
        if (device.Serial.empty())
            adapters.push_back({device.Path, {"--port", device.Path}});
        else
            adapters.push_back({device.Serial, {"--serial", device.Serial}});
    }
    for (const std::string& port : ports)
        if (!named(port)) adapters.push_back({port, {"--port", port}, true});
    return adapters;
}

// The window program's extension is carried over, so /opt/n/window gives /opt/n/nalvik-flash and
// window.exe gives nalvik-flash.exe. A bare name has no parent folder and gives a bare name back.
std::string FlashProgramBeside(const std::string& windowProgram) {
    const std::filesystem::path window(windowProgram);
    return (window.parent_path() / ("nalvik-flash" + window.extension().string())).string();
}

namespace {

// The facts the warning's line is made of, from what the row's query found.
TModuleFacts FactsOf(const TBenchRow& row) {
    TModuleFacts facts;
    facts.Kind =
        row.Unsupported ? TModuleFacts::TKind::Unsupported : TModuleFacts::TKind::Identified;
    // The first character is skipped and the rest read as hex, so "x12" gives 18. The "-" of a row
    // without a board is one character long and leaves the default.
    if (row.Board.size() > 1)
        facts.Board = static_cast<int>(std::strtol(row.Board.c_str() + 1, nullptr, 16));
    // Five characters are two hex digits, a separator and two more: "05.30" gives Major 5 and
    // Minor 48 (0x30). The "-" placeholder fails the length test.
    if (row.Before.size() == 5) {
        facts.Major =
            static_cast<std::uint8_t>(std::strtol(row.Before.substr(0, 2).c_str(), nullptr, 16));
        facts.Minor =
            static_cast<std::uint8_t>(std::strtol(row.Before.substr(3, 2).c_str(), nullptr, 16));
    }
    return facts;
}

// One decimal with a comma: 42.5 becomes "42,5 %".
std::string Percent(double percent) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", percent);
    std::string result = text;
    std::replace(result.begin(), result.end(), '.', ',');
    return result;
}

}  // namespace

TBenchLogic::TBenchLogic(TBenchSkin& skin, TBenchSetup setup,
                         std::function<std::vector<TBenchAdapter>()> findAdapters)
    : Skin(skin), Setup(std::move(setup)), FindAdapters(std::move(findAdapters)) {
    // The runs speak the window's language: both take it from the user's.
    Ignored = {texts::StandInNote(), texts::OutputsNotKept(), texts::OutputsKept()};
}

// Defined here because the header only declares TChildRuns, and the unique_ptr needs the complete
// type to destroy it.
TBenchLogic::~TBenchLogic() = default;

// Confirming counts as running too, so a second start is refused and the window stays open while
// the warning is up.
bool TBenchLogic::IsRunning() const {
    return Phase != TPhase::Idle;
}

void TBenchLogic::Open() {
    const std::vector<TBenchAdapter> adapters = FindAdapters();
    if (adapters.empty()) return Skin.ShowBenchMessage(texts::BenchNoAdapters());
    // The four parallel vectors are sized before ShowBench, which returns only when the window has
    // closed: the clicks and ticks that index them arrive during that call.
    Table.clear();
    for (const TBenchAdapter& adapter : adapters) {
        TBenchRow row;
        row.Adapter = adapter.Name;
        row.Address = adapter.Address;
        if (!adapter.Given)
            row.Address.insert(row.Address.end(), Setup.RunOptions.begin(), Setup.RunOptions.end());
        Table.push_back(std::move(row));
    }
    Ready.assign(Table.size(), false);
    Child.assign(Table.size(), -1);
    LastHeard.assign(Table.size(), {});
    // Cleared for each opening, since a leftover true would close the window at the end of its
    // first bench.
    CloseWhenDone = false;
    Skin.ShowBench(Table.size());
}

void TBenchLogic::StartClicked() {
    if (IsRunning() || Table.empty()) return;
    // Phase is Idle here, so no row still holds a child of the object this replaces.
    Runs = std::make_unique<cli::TChildRuns>(Setup.Program, -1);
    StopAsked = QuitSent = false;
    Questions.clear();
    Phase = TPhase::Asking;
    Skin.SetBenchStartEnabled(false);
    Skin.SetBenchSummary("");
    if (RunObserver) RunObserver(true);
    for (std::size_t i = 0; i < Table.size(); ++i) {
        // Only the name and address survive from an earlier bench. A QueryAfter left true would
        // make OnEnd take the first query for the one after programming and end the row as Done.
        TBenchRow fresh;
        fresh.Adapter = Table[i].Adapter;
        fresh.Address = Table[i].Address;
        Table[i] = std::move(fresh);
        Ready[i] = false;
        Table[i].Started = Setup.Now();
        StartRun(i, "query");
    }
    AfterEveryRun();  // none may have started
}

void TBenchLogic::StartRun(std::size_t index, const std::string& command) {
    TBenchRow& row = Table[index];
    // For the address --serial A1 a programming run gets: program --serial A1 --progress json
    // --yes, then ProgramOptions.
    std::vector<std::string> arguments = BeginRun(row, command);
    // The warning was confirmed for every module at once, in the window.
    if (command == "program") {
        arguments.push_back("--yes");
        arguments.insert(arguments.end(), Setup.ProgramOptions.begin(), Setup.ProgramOptions.end());
    }
    std::string whyNot;
    const int child = Runs->Start(arguments, whyNot);
    if (child < 0) return EndRow(index, TRowState::Failed, texts::BenchCannotStart(whyNot));
    row.State = TRowState::Running;
    Child[index] = child;
    // Silence is counted from the start of this run, not from the last line of the row's previous
    // one.
    LastHeard[index] = Setup.Now();
    Show(index);
}

void TBenchLogic::Tick() {
    if (!Runs || Phase == TPhase::Idle) return;
    // A zero wait only collects what is already there, so the user-interface thread does not
    // block.
    const cli::TChildNews news = Runs->Wait(0ms, false);
    // Lines go before endings: OnEnd judges the row by the outcome and messages they bring, and
    // OnLine drops lines of a child that no longer has a row.
    for (const auto& line : news.Lines) OnLine(line.Child, line.Stderr, line.Text);
    for (const auto& end : news.Ends) OnEnd(end.Child, end.Status, end.Signal);
    EndHungRuns();
    AskNextQuestion();
}

void TBenchLogic::OnLine(int child, bool isErr, const std::string& text) {
    const auto found = std::find(Child.begin(), Child.end(), child);
    if (found == Child.end()) return;
    const std::size_t index = static_cast<std::size_t>(found - Child.begin());
    TBenchRow& row = Table[index];
    // Output on either stream is a sign of life for EndHungRuns, even a line that is not used
    // further.
    LastHeard[index] = Setup.Now();
    if (!isErr) return;  // the run's log lines: its events carry them too
    const auto event = cli::ParseChildEvent(text);
    if (!event) {  // not an event: whatever the run said on its way out
        row.LastMessage = text;
        return;
    }
    ApplyEvent(row, *event, Ignored);
    if (event->Event == "question") {
        if (StopAsked)
            Runs->Answer(child, "");  // a stop asked for is a cancel at the question
        else
            Questions.emplace_back(child, event->Text);
    }
    Show(index);
}

void TBenchLogic::OnEnd(int child, int status, int signal) {
    const auto found = std::find(Child.begin(), Child.end(), child);
    if (found == Child.end()) return;  // ended by this logic, row already ended
    // The slot is freed before anything below reaches AfterEveryRun, which takes any id of zero or
    // more for a run still going.
    const std::size_t index = static_cast<std::size_t>(found - Child.begin());
    *found = -1;
    // AskNextQuestion relies on this to notice that a run ended while its question was on screen.
    std::erase_if(Questions, [&](const auto& question) { return question.first == child; });
    TBenchRow& row = Table[index];
    if (signal != 0) return EndRow(index, TRowState::Failed, texts::BenchRunCrashed(signal));
    const bool completed = status == 0;
    if (row.Run == "query" && !row.QueryAfter) {
        if (!completed) return EndRow(index, TRowState::Failed, ReasonOf(row));
        if (row.Unsupported) return EndRow(index, TRowState::Refused, row.LastLog);
        if (StopAsked) return EndRow(index, TRowState::Stopped, "");
        // A successful first query does not end the row. It waits as Ready until the other queries
        // are over, and the last of them to end brings up the warning.
        row.State = TRowState::Waiting;
        Ready[index] = true;
        Show(index);
        return AfterEveryRun();
    }
    // The exit status is not looked at here: programming has already completed, and a query that
    // reads no version leaves After at "-".
    if (row.QueryAfter) return EndRow(index, TRowState::Done, "");  // the version after, if read
    if (completed) {
        if (StopAsked) return EndRow(index, TRowState::Done, "");
        // Set before StartRun so that ApplyEvent files the next version under After and Show keeps
        // the bar full.
        row.QueryAfter = true;
        StartRun(index, "query");
        return AfterEveryRun();
    }
    const std::string reason = ReasonOf(row);
    // A run that ended without reporting an outcome counts as stopped only if a stop was asked
    // for. One that reported another outcome keeps it, even during a stop.
    if (row.Outcome == "stopped" || (row.Outcome.empty() && StopAsked))
        return EndRow(index, TRowState::Stopped, "");
    if (row.Outcome == "refused") return EndRow(index, TRowState::Refused, reason);
    if (row.Outcome == "cancelled")
        return EndRow(index, TRowState::Failed, texts::BenchCancelledAt() + reason);
    EndRow(index, TRowState::Failed, reason);
}

// The row's Child entry must already be -1 when this is called, or AfterEveryRun would still see
// the row as running.
void TBenchLogic::EndRow(std::size_t index, TRowState state, const std::string& reason) {
    TBenchRow& row = Table[index];
    row.State = state;
    row.Reason = reason;
    row.Ended = Setup.Now();
    Ready[index] = false;
    Show(index);
    AfterEveryRun();
}

// Once no run runs: after the queries, the warning for all; after the programming, the end.
void TBenchLogic::AfterEveryRun() {
    // One ending can lead here twice, as when the second query cannot start: StartRun ends the
    // row, then OnEnd calls again. The first call sets Idle and the second returns here.
    // Confirming also has no child running, but the bench is not over then.
    if (Phase == TPhase::Idle || Phase == TPhase::Confirming) return;
    if (std::any_of(Child.begin(), Child.end(), [](int child) { return child >= 0; })) return;
    if (Phase == TPhase::Asking && !StopAsked) return ConfirmAndProgram();
    // A row still Ready at this point was cleared for programming but never started, because the
    // warning was declined or a stop came first.
    for (std::size_t i = 0; i < Table.size(); ++i) {
        if (!Ready[i]) continue;
        Ready[i] = false;
        Table[i].State = TRowState::Stopped;
        Table[i].Reason = texts::BenchNotStarted();
        Show(i);
    }
    const auto done = static_cast<std::size_t>(
        std::count_if(Table.begin(), Table.end(),
                      [](const TBenchRow& row) { return row.State == TRowState::Done; }));
    // Idle is set before the skin is told, so that a new start or a close request is accepted from
    // then on.
    Phase = TPhase::Idle;
    Skin.SetBenchSummary(texts::BenchSummary(done, Table.size()));
    Skin.SetBenchStartEnabled(true);
    if (RunObserver) RunObserver(false);
    if (CloseWhenDone) Skin.CloseBench();
}

void TBenchLogic::ConfirmAndProgram() {
    std::string will, willNot;
    for (std::size_t i = 0; i < Table.size(); ++i) {
        const TBenchRow& row = Table[i];
        if (Ready[i])
            will += "\n" + row.Adapter + ": " + PlanText(FactsOf(row));
        else
            willNot += "\n" + row.Adapter + ": " + StateText(i);
    }
    if (will.empty()) {
        // Leaving Asking is what ends the bench: in that phase AfterEveryRun would call this
        // method again without end.
        Phase = TPhase::Programming;  // nothing to program: the end
        Skin.ShowBenchMessage(texts::BenchNothingToProgram());
        return AfterEveryRun();
    }
    std::string text = std::string(texts::BenchWillProgram()) + will;
    if (!willNot.empty()) text += "\n\n" + std::string(texts::BenchWillNotProgram()) + willNot;
    text += "\n\n" + std::string(texts::Attention()) + " " + texts::OutputsKept();
    Phase = TPhase::Confirming;
    BoxOpen = true;
    const bool ok = Skin.AskBenchWarning(text);
    BoxOpen = false;
    Phase = TPhase::Programming;
    // Rows left Ready are turned into Stopped, with the reason that they were not started, by
    // AfterEveryRun.
    if (!ok || StopAsked) return AfterEveryRun();
    for (std::size_t i = 0; i < Table.size(); ++i) {
        if (!Ready[i]) continue;
        Ready[i] = false;
        StartRun(i, "program");
    }
    AfterEveryRun();
}

void TBenchLogic::AskNextQuestion() {
    // One box at a time; the others' runs go on meanwhile (the skin's timer keeps ticking).
    if (BoxOpen || Questions.empty()) return;
    // Copied out of the queue, because ticks during the box can erase entries and free the texts.
    const auto [child, question] = Questions.front();
    const auto found = std::find(Child.begin(), Child.end(), child);
    // The question stays queued while its box is open, so EndHungRuns sees the run as asking and
    // does not count the person's thinking time as silence.
    BoxOpen = true;
    const bool ok = Skin.AskBenchQuestion(texts::BenchQuestion(
        Table[static_cast<std::size_t>(found - Child.begin())].Adapter, question));
    BoxOpen = false;
    // The run may have ended while the box was open: its question went with it.
    if (Questions.empty() || Questions.front().first != child) return AskNextQuestion();
    Questions.pop_front();
    Runs->Answer(child, ok ? "OK" : "");
    // The silence clock restarts at the answer. Without this, a reply after five minutes with a 60
    // s limit would get the run killed on the next tick.
    if (const auto at = std::find(Child.begin(), Child.end(), child); at != Child.end())
        LastHeard[static_cast<std::size_t>(at - Child.begin())] = Setup.Now();
    AskNextQuestion();
}

void TBenchLogic::EscapePressed() {
    if (!IsRunning() || StopAsked || BoxOpen) return;
    BoxOpen = true;
    const bool ok = Skin.AskBenchQuestion(texts::BenchStopQuestion());
    BoxOpen = false;
    if (ok) StopEveryRun();
}

bool TBenchLogic::CloseRequested() {
    if (!IsRunning()) return true;
    if (BoxOpen) return false;
    if (!StopAsked) EscapePressed();
    // The close is only remembered: AfterEveryRun closes the window when the last run has ended.
    if (StopAsked) CloseWhenDone = true;
    return false;
}

void TBenchLogic::StopEveryRun() {
    // Set first, so that a question arriving from now on is answered as a cancel by OnLine instead
    // of being queued.
    StopAsked = true;
    StopAt = Setup.Now();
    Skin.SetBenchSummary(texts::BenchStopping());
    // A question not yet put to the person is answered as a cancel: the run stops there.
    for (const auto& [child, question] : Questions) Runs->Answer(child, "");
    Questions.clear();
    for (const int child : Child)
        if (child >= 0) Runs->Interrupt(child, false);
    AfterEveryRun();  // before the warning, nothing runs: the end
}

void TBenchLogic::EndHungRuns() {
    const TClock::time_point now = Setup.Now();
    // With a QuitLimit of 60 s, a stop at 0 s is followed by the stronger interrupt at 60 s, sent
    // once, and by a kill at 120 s.
    if (StopAsked && !QuitSent && now - StopAt >= Setup.QuitLimit) {
        QuitSent = true;
        for (const int child : Child)
            if (child >= 0) Runs->Interrupt(child, true);
    }
    for (std::size_t i = 0; i < Table.size(); ++i) {
        const int child = Child[i];
        if (child < 0) continue;
        const bool asking =
            std::any_of(Questions.begin(), Questions.end(),
                        [&](const auto& question) { return question.first == child; });
        const bool quitOverdue = QuitSent && now - StopAt >= 2 * Setup.QuitLimit;
        // An overdue quit overrides everything else. Otherwise a run is spared while its question
        // waits or while it has spoken within SilenceLimit.
        if (!quitOverdue && (asking || now - LastHeard[i] < Setup.SilenceLimit)) continue;
        // The row forgets the child before it ends, so a later ending reported for that child
        // finds no row in OnEnd and changes nothing.
        Runs->Kill(child);
        Child[i] = -1;
        EndRow(i, quitOverdue ? TRowState::Stopped : TRowState::Failed,
               quitOverdue
                   ? texts::BenchRunEnded()
                   : texts::BenchRunSilent(static_cast<long long>(Setup.SilenceLimit.count())));
    }
}

std::string TBenchLogic::StateText(std::size_t index) const {
    const TBenchRow& row = Table[index];
    const auto withReason = [&](const char* word) {
        return row.Reason.empty() ? std::string(word) : std::string(word) + ": " + row.Reason;
    };
    switch (row.State) {
        case TRowState::Waiting:
            // Waiting covers two cases that Ready tells apart: a query passed and programming
            // possible, or nothing begun yet.
            return Ready[index] ? texts::BenchReady() : texts::BenchWaiting();
        case TRowState::Running:
            if (row.Run == "query")
                return row.QueryAfter ? texts::BenchCheckingVersion() : texts::BenchAsking();
            return row.Percent < 0
                       ? std::string(texts::BenchProgramming())
                       : std::string(texts::BenchProgramming()) + " " + Percent(row.Percent);
        case TRowState::Done:
            return texts::BenchDone();
        case TRowState::Stopped:
            return withReason(texts::BenchStopped());
        case TRowState::Failed:
            return withReason(texts::BenchFailed());
        case TRowState::Refused:
            return withReason(texts::BenchRefused());
    }
    return {};
}

void TBenchLogic::Show(std::size_t index) {
    const TBenchRow& row = Table[index];
    int progress = 0;
    // BeginRun resets Percent for the second query, so QueryAfter is what holds the bar at full.
    if (row.State == TRowState::Done || row.QueryAfter)
        progress = 1000;
    else if (row.Run == "program" && row.Percent >= 0)
        progress = static_cast<int>(row.Percent * 10);
    // The bar counts tenths of a percent and the fraction is cut off: 42.58 % gives 425.
    Skin.SetBenchRow(index,
                     {row.Adapter, row.Board, row.Before, row.After, StateText(index), progress});
}

}  // namespace nalvik::front
