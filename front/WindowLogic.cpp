#include "front/WindowLogic.h"

#include <string_view>
#include <utility>

#include "front/ModuleSurvey.h"
#include "front/OpenFailureText.h"
#include "front/RunEndTexts.h"
#include "front/SavedLog.h"
#include "front/WindowTexts.h"
#include "link/Adapter.h"
#include "update/FirmwareImages.h"
#include "update/FirmwareUpdate.h"

namespace nalvik::front {

namespace {

// The progress bar's range until a run sets its own.
constexpr int InitialBarMaximum = 49152;

}  // namespace

TWindowLogic::TWindowLogic(TWindowSkin& skin, TAdapterSession& session)
    : Skin(skin),
      AdapterSession(session),
      Procedures(
          std::make_unique<TFirmwareUpdate>(session.Adapter(), static_cast<UpdateView&>(*this))) {}

TWindowLogic::~TWindowLogic() = default;

template <class F>
auto TWindowLogic::WhileUserAnswers(F&& box) {
    Pace.Hold(Now());
    const auto answer = box();
    Pace.Resume(Now());
    return answer;
}

void TWindowLogic::Start() {
    FactoryOutputs = false;
    Skin.SetText(TTextField::Title, texts::ProgramTitle(UsesStandInImages()));
    Skin.SetText(TTextField::Versions, texts::VersionsText());
    Skin.SetText(TTextField::Boards, texts::BoardsText());
    Skin.SetText(TTextField::Warning, texts::OutputsKept());
    SetProgress(0, InitialBarMaximum);
    Skin.SetEnabled(TControl::SaveLogButton, false);
    // Whether the adapter is there is said in the log, without a box: a missing adapter is
    // no fault until a procedure needs it.
    SayAdapter(AdapterSession.Open());
    AdapterInReach = AdapterSession.AdapterInReach();
}

void TWindowLogic::SayAdapter(const TOpenOutcome& outcome) {
    switch (outcome.Kind) {
        case TOpenKind::Opened:
            AddLogLine(texts::AdapterFound());
            break;
        case TOpenKind::NotFound:
            AddLogLine(outcome.Port.empty() ? texts::AdapterMissing() : OpenFailureText(outcome));
            break;
        default:
            AddLogLine(OpenFailureText(outcome));
            break;
    }
}

void TWindowLogic::RecordJobsIn(TWindowJobs& jobs) {
    Jobs = &jobs;
    Jobs->SetTell([this](const std::string& text) { AddLogLine(text); });
}

bool TWindowLogic::IsRunning() const {
    return Procedures->IsRunning();
}

void TWindowLogic::StartClicked() {
    // A start during a run's event handling would begin a second run of the same module inside
    // the first: the dialog, whose OK starts one, stays hidden meanwhile.
    if (IsRunning() || Busy) return;
    if (!Skin.WarningDialogShown()) SurveyModule();
    WarningOpen = true;
    Skin.ShowWarningDialog();
}

void TWindowLogic::SurveyModule() {
    // The dialog says what OK will do to the module connected now; the run identifies it again.
    Busy = true;
    TModuleFacts facts;
    facts.Kind = TModuleFacts::TKind::NoAdapter;
    if (AdapterSession.Adapter().IsConnected() || AdapterSession.Open().Kind == TOpenKind::Opened)
        facts = front::SurveyModule(AdapterSession.Adapter());
    Skin.SetText(TTextField::Plan, PlanText(facts));
    Busy = false;
}

void TWindowLogic::WarningAccepted(bool factoryOutputs) {
    Skin.HideWarningDialog();
    // Only the answer to a dialog that the start button opened starts a run: an OK that comes
    // again, or late, from a dialog already answered starts nothing.
    if (!std::exchange(WarningOpen, false)) return;
    // Should OK come during a run all the same, it must neither change the choice that the run
    // reads at every step nor start a second run inside it.
    if (IsRunning()) return;
    FactoryOutputs = factoryOutputs;
    Stop = std::stop_source();
    TProgramResult result;
    Run("program", [&] {
        Programming = true;
        Pace.Start(Now());
        RunTimeShown.clear();
        result = Procedures->ProgramModule({.FactoryOutputs = factoryOutputs}, Stop.get_token());
        Programming = false;
        // The time it took stays until the next run; the time left has no meaning now.
        Skin.SetText(TTextField::RunTime, RunTimeText(Pace.Elapsed(Now()), std::nullopt));
        // Said within the run, so that the job's reason is what the log ends with.
        if (result.Outcome != TRunOutcome::Completed && result.Outcome != TRunOutcome::None)
            SayHowTheRunEnded(result);
        return ProgramJobEnd(result, Procedures->BoardCode);
    });
}

void TWindowLogic::WarningCancelled() {
    WarningOpen = false;
    Skin.HideWarningDialog();
}

void TWindowLogic::FactoryOutputsTicked(bool ticked) {
    Skin.SetText(TTextField::Warning, ticked ? texts::OutputsNotKept() : texts::OutputsKept());
}

void TWindowLogic::EscapePressed() {
    if (IsRunning()) AskToStop();
}

bool TWindowLogic::CloseRequested() {
    // Closing abandons a run only once the user has said so; the run stops at its next check.
    return !IsRunning() || AskToStop();
}

bool TWindowLogic::AskToStop() {
    if (!WhileUserAnswers([this] { return Skin.AskQuestion(texts::StopQuestion()); })) return false;
    Stop.request_stop();
    SetModeQueryEnabled(true);
    return true;
}

void TWindowLogic::ModeQueryClicked() {
    if (!IsRunning())
        Run("query",
            [this] { return QueryJobEnd(Procedures->QueryMode(), Procedures->BoardCode); });
}

void TWindowLogic::ChangeLogClicked() {
    Skin.ShowChangeLog();
}

void TWindowLogic::SaveLogClicked() {
    // A modal file dialog inside a run would hold the run until it closed.
    if (IsRunning() || Busy || LogLines.empty()) return;
    const std::optional<std::string> path = Skin.AskSaveFileName(SuggestedLogName());
    if (!path) return;
    if (const std::optional<std::string> failure = SaveLog(*path, LogLines))
        Skin.ShowError(*failure);
}

void TWindowLogic::BenchClicked() {
    if (!Bench || IsRunning() || Busy) return;
    Busy = true;  // the idle look must not open the adapter under the bench's runs
    AdapterSession.Adapter().Disconnect();
    Bench->Open();
    Busy = false;
    SayAdapter(AdapterSession.Open());
    AdapterInReach = AdapterSession.AdapterInReach();
}

void TWindowLogic::IdleTick() {
    // Never during a run, nor while the module is asked or a procedure opens the adapter.
    if (Busy || IsRunning() || !AdapterInReach) return;
    const std::optional<bool> inReach = AdapterSession.AdapterInReach();
    if (!inReach || *inReach == *AdapterInReach) return;
    AdapterInReach = inReach;
    if (*inReach) {
        SayAdapter(AdapterSession.Open());
    } else {
        // The handle of a device that is gone is closed, so the adapter plugged in again opens.
        AdapterSession.Adapter().Disconnect();
        AddLogLine(texts::AdapterPulled());
    }
}

void TWindowLogic::ShowRunTime() {
    if (!Programming) return;
    const std::string text = RunTimeText(Pace.Elapsed(Now()), Pace.Left());
    if (text == RunTimeShown) return;
    RunTimeShown = text;
    Skin.SetText(TTextField::RunTime, text);
}

bool TWindowLogic::OpenAdapter() {
    const TOpenOutcome outcome = AdapterSession.Open();
    if (outcome.Kind == TOpenKind::Opened) return true;
    Skin.ShowError(OpenFailureText(outcome));
    return false;
}

TRunOutcome TWindowLogic::Run(const char* command, const std::function<TJobEnd()>& procedure) {
    Busy = true;
    if (!OpenAdapter()) {
        Busy = false;
        return TRunOutcome::None;
    }
    const bool programs = std::string_view(command) == "program";
    if (Jobs) Jobs->Begin(command, programs && FactoryOutputs);
    // A modal window opened inside a run would hold the run until it closed.
    Skin.SetEnabled(TControl::ChangeLogButton, false);
    Skin.SetEnabled(TControl::SaveLogButton, false);
    Skin.SetEnabled(TControl::BenchButton, false);
    Procedures->BoardCode = 0;  // the job's board is the one this run identifies, or none
    const TJobEnd end = procedure();
    const TRunOutcome outcome = end.Outcome;
    Skin.SetEnabled(TControl::ChangeLogButton, true);
    Skin.SetEnabled(TControl::BenchButton, true);
    if (Jobs) Jobs->End(end);
    if (outcome == TRunOutcome::NoAdapter)
        Skin.ShowError(OpenFailureText(AdapterSession.LastFailure()));
    Skin.SetEnabled(TControl::SaveLogButton, !LogLines.empty());
    Busy = false;
    return outcome;
}

void TWindowLogic::SayHowTheRunEnded(const TProgramResult& result) {
    AddLogLine(HowTheRunEnded(result));
    SetProgress(0, BarMaximum);
    SetPercentText("");
}

void TWindowLogic::ClearLog() {
    LogLines.clear();
    if (Jobs) Jobs->LogCleared();
    Skin.ClearLog();
}

void TWindowLogic::AddLogLine(const std::string& text) {
    LogLines.push_back(text);
    if (Jobs) Jobs->LogLine(text);
    Skin.AddLogLine(text);
    if (!IsRunning()) Skin.SetEnabled(TControl::SaveLogButton, true);
}

void TWindowLogic::RefreshLog() {
    Skin.RefreshLog();
}

void TWindowLogic::SetProgress(int position, int maximum) {
    BarMaximum = maximum;
    Skin.SetProgress(position, maximum);
    if (Programming) {
        Pace.Progress(position, maximum, Now());
        ShowRunTime();
    }
}

void TWindowLogic::SetPercentText(const std::string& text) {
    Skin.SetText(TTextField::Percent, text);
}

bool TWindowLogic::AskOkCancel(const std::string& text) {
    if (Jobs) Jobs->Shown(text);
    return WhileUserAnswers([&] { return Skin.AskOkCancel(text); });
}

void TWindowLogic::ShowError(const std::string& text) {
    if (Jobs) Jobs->Shown(text);
    WhileUserAnswers([&] {
        Skin.ShowError(text);
        return true;
    });
}

void TWindowLogic::SetModeQueryEnabled(bool enabled) {
    Skin.SetEnabled(TControl::ModeQueryButton, enabled);
}

void TWindowLogic::ProcessEvents() {
    Skin.ProcessEvents();
    ShowRunTime();  // the elapsed time moves on while the bar waits
}

void TWindowLogic::Beep(unsigned frequencyHz, unsigned durationMs) {
    Skin.Beep(frequencyHz, durationMs);
}

}  // namespace nalvik::front
