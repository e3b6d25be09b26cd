// The window of several modules ("Несколько модулей"): one row per adapter found, each module
// asked first which board and version it has, one warning for all that says what each will get,
// then every module programmed at once and asked its version after. Each module's runs are child
// processes of nalvik-flash with --progress json, as the command line's bench runs them (one
// crash boundary per module, each run its own job in the records); this reads their events.
// A run's question names its adapter and is answered for that run alone; Escape and closing ask
// once and stop every run at its next safe point. No toolkit: the skin (TBenchSkin) shows what
// this sets and calls Tick from its timer.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "front/BenchRowState.h"
#include "front/BenchSkin.h"
#include "link/driver/DeviceChoice.h"

namespace nalvik::cli {
class TChildRuns;
struct TChildNews;
}  // namespace nalvik::cli

namespace nalvik::front {

// An adapter of the bench: its name in the table and what names it to a run.
struct TBenchAdapter {
    std::string Name;
    std::vector<std::string> Address;  // --serial SN or --port PATH
};

// The adapters in reach (of the backend that sees the most of them, each by its serial number
// when it has one, else by its path), then the serial ports given that are not among them.
std::vector<TBenchAdapter> BenchAdapters(const std::vector<TListedDevice>& devices,
                                         const std::vector<std::string>& ports);

// nalvik-flash in the folder of the program at windowProgram.
std::string FlashProgramBeside(const std::string& windowProgram);

// How the window runs its children. The defaults but Program are the window program's.
struct TBenchSetup {
    std::string Program;                      // nalvik-flash
    std::vector<std::string> RunOptions;      // given to every run (--simulate)
    std::vector<std::string> ProgramOptions;  // to the programming runs (--allow-test-images)
    // A run that says nothing this long (no question waiting) counts as hung and is ended.
    std::chrono::seconds SilenceLimit{60};
    // After a stop, how long the runs get to reach their safe point before they are told to
    // quit at once, and as long again before one that still runs is ended.
    std::chrono::seconds QuitLimit{60};
    std::function<std::chrono::steady_clock::time_point()> Now = std::chrono::steady_clock::now;
};

class TBenchLogic {
public:
    static constexpr std::chrono::milliseconds TickPeriod{100};

    // findAdapters: the adapters in reach when the window opens.
    TBenchLogic(TBenchSkin& skin, TBenchSetup setup,
                std::function<std::vector<TBenchAdapter>()> findAdapters);
    ~TBenchLogic();
    TBenchLogic(const TBenchLogic&) = delete;
    TBenchLogic& operator=(const TBenchLogic&) = delete;

    // Called with true as the window's runs begin and false once every one has ended (today's
    // counts are read again then: each run has written its job).
    void SetRunObserver(std::function<void(bool running)> observer) {
        RunObserver = std::move(observer);
    }

    // The main window's button: the window opens on the adapters found (modally; this returns
    // when it has closed), or a message says that none is.
    void Open();
    // The user's actions in the window, as the skin hands them over.
    void StartClicked();
    void EscapePressed();
    bool CloseRequested();  // true lets the window close
    // The skin's timer, every TickPeriod while the window is open: the runs' news.
    void Tick();

    bool IsRunning() const;
    const std::vector<TBenchRow>& Rows() const { return Table; }

private:
    enum class TPhase { Idle, Asking, Confirming, Programming };
    using TClock = std::chrono::steady_clock;

    void StartRun(std::size_t index, const std::string& command);
    void OnLine(int child, bool isErr, const std::string& text);
    void OnEnd(int child, int status, int signal);
    void EndRow(std::size_t index, TRowState state, const std::string& reason);
    void AfterEveryRun();
    void ConfirmAndProgram();
    void AskNextQuestion();
    void StopEveryRun();
    void EndHungRuns();
    void Show(std::size_t index);
    std::string StateText(std::size_t index) const;

    TBenchSkin& Skin;
    TBenchSetup Setup;
    std::function<std::vector<TBenchAdapter>()> FindAdapters;
    std::function<void(bool)> RunObserver;
    std::unique_ptr<cli::TChildRuns> Runs;
    std::vector<TBenchRow> Table;
    std::vector<bool> Ready;  // asked, and may be programmed
    std::vector<int> Child;   // the running child of each row, or -1
    std::vector<TClock::time_point> LastHeard;
    std::deque<std::pair<int, std::string>> Questions;  // child, question; the first one asked
    bool BoxOpen = false;  // a box of this logic's is open: no other opens over it
    TPhase Phase = TPhase::Idle;
    bool StopAsked = false;
    bool QuitSent = false;
    TClock::time_point StopAt;
    bool CloseWhenDone = false;
    std::vector<std::string> Ignored;
};

}  // namespace nalvik::front
