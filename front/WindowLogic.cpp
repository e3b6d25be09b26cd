#include "front/WindowLogic.h"

#include <utility>

#include "front/OpenFailureText.h"
#include "front/RunEndTexts.h"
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

void TWindowLogic::Start() {
    FactoryOutputs = false;
    Skin.SetText(TTextField::Title, texts::ProgramTitle(UsesStandInImages()));
    Skin.SetText(TTextField::Versions, texts::VersionsText());
    Skin.SetText(TTextField::Boards, texts::BoardsText());
    Skin.SetText(TTextField::Warning, texts::OutputsKept);
    SetProgress(0, InitialBarMaximum);
    // Whether the adapter is there is said in the log, without a box: a missing adapter is
    // no fault until a procedure needs it.
    const TOpenOutcome outcome = AdapterSession.Open();
    switch (outcome.Kind) {
        case TOpenKind::Opened:
            AddLogLine(texts::AdapterFound);
            break;
        case TOpenKind::NotFound:
            AddLogLine(outcome.Port.empty() ? texts::AdapterMissing : OpenFailureText(outcome));
            break;
        default:
            AddLogLine(OpenFailureText(outcome));
            break;
    }
}

bool TWindowLogic::IsRunning() const {
    return Procedures->IsRunning();
}

void TWindowLogic::StartClicked() {
    // A start during a run's event handling would begin a second run of the same module inside
    // the first: the dialog, whose OK starts one, stays hidden meanwhile.
    if (IsRunning()) return;
    WarningOpen = true;
    Skin.ShowWarningDialog();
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
    Run([&] {
        result = Procedures->ProgramModule({.FactoryOutputs = factoryOutputs}, Stop.get_token());
        return result.Outcome;
    });
    if (result.Outcome != TRunOutcome::Completed && result.Outcome != TRunOutcome::None)
        SayHowTheRunEnded(result);
}

void TWindowLogic::WarningCancelled() {
    WarningOpen = false;
    Skin.HideWarningDialog();
}

void TWindowLogic::FactoryOutputsTicked(bool ticked) {
    Skin.SetText(TTextField::Warning, ticked ? texts::OutputsNotKept : texts::OutputsKept);
}

void TWindowLogic::EscapePressed() {
    if (IsRunning()) AskToStop();
}

bool TWindowLogic::CloseRequested() {
    // Closing abandons a run only once the user has said so; the run stops at its next check.
    return !IsRunning() || AskToStop();
}

bool TWindowLogic::AskToStop() {
    if (!Skin.AskQuestion(texts::StopQuestion)) return false;
    Stop.request_stop();
    SetModeQueryEnabled(true);
    return true;
}

void TWindowLogic::ModeQueryClicked() {
    if (!IsRunning()) Run([this] { return Procedures->QueryMode(); });
}

void TWindowLogic::ChangeLogClicked() {
    Skin.ShowChangeLog();
}

bool TWindowLogic::OpenAdapter() {
    const TOpenOutcome outcome = AdapterSession.Open();
    if (outcome.Kind == TOpenKind::Opened) return true;
    Skin.ShowError(OpenFailureText(outcome));
    return false;
}

TRunOutcome TWindowLogic::Run(const std::function<TRunOutcome()>& procedure) {
    if (!OpenAdapter()) return TRunOutcome::None;
    // A modal window opened inside a run would hold the run until it closed.
    Skin.SetEnabled(TControl::ChangeLogButton, false);
    const TRunOutcome outcome = procedure();
    Skin.SetEnabled(TControl::ChangeLogButton, true);
    if (outcome == TRunOutcome::NoAdapter)
        Skin.ShowError(OpenFailureText(AdapterSession.LastFailure()));
    return outcome;
}

void TWindowLogic::SayHowTheRunEnded(const TProgramResult& result) {
    AddLogLine(HowTheRunEnded(result));
    SetProgress(0, BarMaximum);
    SetPercentText("");
}

void TWindowLogic::ClearLog() {
    Skin.ClearLog();
}

void TWindowLogic::AddLogLine(const std::string& text) {
    Skin.AddLogLine(text);
}

void TWindowLogic::RefreshLog() {
    Skin.RefreshLog();
}

void TWindowLogic::SetProgress(int position, int maximum) {
    BarMaximum = maximum;
    Skin.SetProgress(position, maximum);
}

void TWindowLogic::SetPercentText(const std::string& text) {
    Skin.SetText(TTextField::Percent, text);
}

bool TWindowLogic::AskOkCancel(const std::string& text) {
    return Skin.AskOkCancel(text);
}

void TWindowLogic::ShowError(const std::string& text) {
    Skin.ShowError(text);
}

void TWindowLogic::SetModeQueryEnabled(bool enabled) {
    Skin.SetEnabled(TControl::ModeQueryButton, enabled);
}

void TWindowLogic::ProcessEvents() {
    Skin.ProcessEvents();
}

void TWindowLogic::Beep(unsigned frequencyHz, unsigned durationMs) {
    Skin.Beep(frequencyHz, durationMs);
}

}  // namespace nalvik::front
