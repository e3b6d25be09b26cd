// The texts of the windows, one home for each, for both skins, in the user's language (English
// in the source, Russian from the catalogue); the warning is the command line's too. The captions
// that never change are read by the skins as they build their windows; the rest the window logic
// sets through the skin.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "texts/Translation.h"

namespace nalvik::front::texts {

// The main window.
inline const char* ApplicationTitle() {
    return Translate("Nalvik Programmer");
}
// Short enough that the main window's title bar shows it whole at the window's own width.
inline const char* StandInTitleSuffix() {
    return Translate(" (test)");
}
inline const char* StartButton() {
    return Translate("Start programming");
}
inline const char* ModeQueryButton() {
    return Translate("Query the operating mode");
}
inline const char* ProgressLabel() {
    return Translate("Progress:");
}
inline const char* ChangeLogButton() {
    return Translate("Changes");
}
inline const char* StopQuestion() {
    return Translate("Stop programming");
}
inline const char* SaveLogButton() {
    return Translate("Save log");
}
// The caption of every error box, and the kind of file a saved log is.
inline const char* ErrorCaption() {
    return Translate("Error");
}
inline const char* TextFilesFilter() {
    return Translate("Text files (*.txt)");
}

// The warning dialog.
inline const char* WarningCaption() {
    return Translate("Warning!");
}
inline const char* Attention() {
    return Translate("Attention!!!");
}
inline const char* OutputsNotKept() {
    return Translate("The input/output configuration will not be kept!");
}
// In place of the warning while the box is clear: the run keeps the configuration then.
inline const char* OutputsKept() {
    return Translate("The input/output configuration will be kept.");
}
inline const char* FactoryOutputsBox() {
    return Translate("Default outputs");
}
inline const char* FactoryOutputsHint() {
    return Translate("The output configuration will be reset to the factory one");
}
// Under the box, so that what it does is not said by its tooltip alone.
inline const char* FactoryOutputsNote() {
    return Translate("Tick to have the output configuration reset to the factory one");
}
inline const char* CancelButton() {
    return Translate("Cancel");
}

// The log's line when the window opens: whether the adapter is there. A failure other than a
// missing adapter is said in full (OpenFailureText).
inline const char* AdapterFound() {
    return Translate("Adapter connected.");
}
inline const char* AdapterMissing() {
    return Translate(
        "Adapter not found: connect it to the computer and press the button you need.");
}
// The log's line when the adapter is pulled while the window waits; plugged in again, the line
// of the window's opening follows.
inline const char* AdapterPulled() {
    return Translate("Adapter disconnected.");
}

// The change-log window.
inline const char* ChangeLogCaption() {
    return Translate("Changes");
}

// The log's last line after a programming run that ended without "Программирование закончено":
// how it ended, then the state it left the module in.
inline const char* RunStopped() {
    return Translate("Programming stopped.");
}
inline const char* RunCancelled() {
    return Translate("Programming cancelled.");
}
inline const char* RunUnanswered() {
    return Translate("Programming interrupted: the module does not answer.");
}
inline const char* RunRefused() {
    return Translate("Programming interrupted: the module does not fit.");
}
inline const char* RunFailed() {
    return Translate("Programming not completed.");
}
// The update marker was set: the module reads "update begun" and waits for a new run.
inline const char* ModuleAwaitsRun() {
    return Translate(" The module stays in firmware update mode: start programming again.");
}
// The run ended before its first block: the module's firmware is as it was.
inline const char* ModuleUnchanged() {
    return Translate(" The module's firmware was not changed.");
}

// Before any window, when the program was started to write the stand-in images into a real
// module.
inline const char* StandInRefusalText() {
    return Translate(
        "This build of the program carries stand-in firmware images, not the real ones. "
        "A stand-in image written into a real module would ruin it, so this build works "
        "only with the simulated module.\n\nStart the program with --simulate or build "
        "it with the real firmware images.");
}

// The window of several modules and its button in the main window.
inline const char* BenchButton() {
    return Translate("Several modules");
}
inline const char* BenchCaption() {
    return Translate("Several modules");
}
inline const char* BenchClose() {
    return Translate("Close");
}
inline const char* BenchNoAdapters() {
    return Translate("No adapters found: connect them to the computer and press the button again.");
}
// A row's state; the run's progress follows "программирование".
inline const char* BenchWaiting() {
    return Translate("waiting");
}
inline const char* BenchAsking() {
    return Translate("asking the module");
}
inline const char* BenchReady() {
    return Translate("ready to program");
}
inline const char* BenchNotStarted() {
    return Translate("programming not started");
}
inline const char* BenchProgramming() {
    return Translate("programming");
}
inline const char* BenchCheckingVersion() {
    return Translate("checking the version");
}
inline const char* BenchDone() {
    return Translate("Programming finished");
}
inline const char* BenchStopped() {
    return Translate("Programming stopped");
}
inline const char* BenchFailed() {
    return Translate("Not completed");
}
inline const char* BenchRefused() {
    return Translate("The module does not fit");
}
inline const char* BenchCancelledAt() {
    return Translate("cancelled at: ");
}
// The warning for every module: a line per module that will be programmed, then the modules
// that will not be, then whether the configuration is kept.
inline const char* BenchWillProgram() {
    return Translate("Will be programmed:");
}
inline const char* BenchWillNotProgram() {
    return Translate("Will not be programmed:");
}
inline const char* BenchNothingToProgram() {
    return Translate("None of the modules can be programmed: the table gives the reasons.");
}
inline const char* BenchStopQuestion() {
    return Translate("Stop programming every module");
}
inline const char* BenchStopping() {
    return Translate("Each module's programming will stop at a safe point…");
}

// The columns of the table: adapter, board, versions before and after, the bar, the state.
std::vector<std::string> BenchColumns();
// "Адаптер A1: <question>"
std::string BenchQuestion(const std::string& adapter, const std::string& question);
// "Выполнено: 2 из 3."
std::string BenchSummary(std::size_t done, std::size_t rows);
// The reasons a row ends that its run did not give.
std::string BenchCannotStart(const std::string& why);
std::string BenchRunCrashed(int signal);
std::string BenchRunSilent(long long seconds);
inline const char* BenchRunEnded() {
    return Translate("nalvik-flash did not end by itself and was stopped");
}

// The note every run of a build with the stand-in images gives before anything else; the benches
// leave it out of a row's reason, whatever the language of the run.
std::string StandInNote();

// The program's title, which the main window bears: with the stand-in images it says so.
std::string ProgramTitle(bool standInImages);
// The three lines under the progress bar, each ended by CR LF, from the boards and firmware
// versions that the update accepts.
std::string VersionsText();
// The status line at the bottom edge, from the same boards, and the program's version.
std::string BoardsText();

}  // namespace nalvik::front::texts
