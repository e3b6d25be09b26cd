// What the window programs do, whatever draws their windows: the start behind the warning dialog,
// the stop question, the mode query, closing during a run, the change-log window, the texts of
// the windows and the opening of the adapter. A skin (TWindowSkin) shows what this sets and calls
// the handler below for each action of the user. Everything runs on the user-interface thread;
// a run's ProcessEvents lets the handlers run nested inside the run.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "front/AdapterSession.h"
#include "front/BenchLogic.h"
#include "front/RunPace.h"
#include "front/WindowJobs.h"
#include "front/WindowSkin.h"
#include "update/RunResults.h"
#include "update/UpdateView.h"

namespace nalvik {
class TFirmwareUpdate;
}  // namespace nalvik

namespace nalvik::front {

class TWindowLogic : private UpdateView {
public:
    // The skin's windows exist (the warning dialog and the change-log window hidden); the
    // session outlives the logic.
    TWindowLogic(TWindowSkin& skin, TAdapterSession& session);
    ~TWindowLogic() override;
    TWindowLogic(const TWindowLogic&) = delete;
    TWindowLogic& operator=(const TWindowLogic&) = delete;

    // Program start: the windows' texts, and the adapter opened, the log saying whether it is
    // there.
    void Start();
    // Each run that reaches the adapter is recorded as a job in jobs (which outlives this).
    void RecordJobsIn(TWindowJobs& jobs);

    // The user's actions, as the skin hands them over.
    void StartClicked();                        // the start button
    void WarningAccepted(bool factoryOutputs);  // OK in the warning dialog, with its box
    void WarningCancelled();                    // its Cancel, Escape or close button
    void FactoryOutputsTicked(bool ticked);     // its box changed
    void EscapePressed();                       // Escape anywhere in the main window
    bool CloseRequested();                      // the main window's close: true lets it close
    void ModeQueryClicked();
    void ChangeLogClicked();
    void SaveLogClicked();
    // The "Несколько модулей" button: the window of several modules, whose runs open every
    // adapter themselves; this window lets its adapter go meanwhile and opens it again after.
    void BenchClicked();
    void AttachBench(TBenchLogic& bench) { Bench = &bench; }
    // The skin's timer, every IdlePeriod: while nothing runs, a look at the device list, and the
    // log says when the adapter has been pulled or plugged in (and it is opened then).
    void IdleTick();
    static constexpr std::chrono::milliseconds IdlePeriod{2000};

    // True while the programming run or the mode query runs.
    bool IsRunning() const;
    // Set by a confirmed stop; cleared when a run starts.
    bool IsStopRequested() const { return Stop.stop_requested(); }
    // The choice of the last OK in the warning dialog.
    bool UsesFactoryOutputs() const { return FactoryOutputs; }
    TAdapterSession& Session() { return AdapterSession; }
    TFirmwareUpdate& Update() { return *Procedures; }

    // The clock of a run's elapsed time and time left (a test gives its own).
    std::function<TRunPace::Clock::time_point()> Now = TRunPace::Clock::now;

private:
    // UpdateView: the procedures reach the skin through here.
    void ClearLog() override;
    void AddLogLine(const std::string& text) override;
    void RefreshLog() override;
    void SetProgress(int position, int maximum) override;
    void SetPercentText(const std::string& text) override;
    bool AskOkCancel(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void SetModeQueryEnabled(bool enabled) override;
    void ProcessEvents() override;
    void Beep(unsigned frequencyHz, unsigned durationMs) override;

    // Opens the adapter before a procedure; false, having said why, when it cannot.
    bool OpenAdapter();
    // Runs a procedure (the job's command) with the change-log button off; the adapter's
    // failure to open said. Its outcome; None when it did not run. The procedure returns what
    // its job keeps.
    TRunOutcome Run(const char* command, const std::function<TJobEnd()>& procedure);
    // The log's last line and a reset bar after a programming run that did not complete.
    void SayHowTheRunEnded(const TProgramResult& result);
    bool AskToStop();
    // The log's line on the adapter after it was opened (at start, or plugged in again).
    void SayAdapter(const TOpenOutcome& outcome);
    // The warning dialog's line on the module, asked before the dialog shows.
    void SurveyModule();
    // The elapsed time and the time left of the programming run, when their text changes.
    void ShowRunTime();
    // A box of the skin, the run's clock held while it waits for the user.
    template <class F>
    auto WhileUserAnswers(F&& box);

    TWindowSkin& Skin;
    TAdapterSession& AdapterSession;
    std::unique_ptr<TFirmwareUpdate> Procedures;
    int BarMaximum = 0;
    bool FactoryOutputs = false;  // the choice of the last OK in the warning dialog
    // The start button opened the warning dialog and it has not been answered yet: only an OK
    // given to that dialog starts a run.
    bool WarningOpen = false;
    std::stop_source Stop;  // of the programming run that runs or ran last
    // The log's lines as the window shows them, for saving.
    std::vector<std::string> LogLines;
    // The module is being asked, or a procedure opens or runs: the idle look waits.
    bool Busy = false;
    std::optional<bool> AdapterInReach;  // at the last look; nothing when it cannot be told
    TRunPace Pace;                       // of the programming run that runs or ran last
    bool Programming = false;
    std::string RunTimeShown;
    TWindowJobs* Jobs = nullptr;
    TBenchLogic* Bench = nullptr;
};

}  // namespace nalvik::front
