// Pictures of the windows for review and documentation (scripts/screenshots): the main window
// at start, the stop question, the warning dialog, the main window after a programming run, the
// change-log window, and the window of several modules during its runs and after them, as PNG
// files in a folder. Runs the update, so it is meant for the simulated module (and the bench's
// adapters for simulators).
#pragma once

#include <QString>

namespace nalvik {

class TMainWindow;
class TQtBenchSkin;

// Returns an empty text when every picture was saved, else what went wrong.
QString TakeScreenshots(TMainWindow& mainWindow, TQtBenchSkin& benchSkin, const QString& dir);

}  // namespace nalvik
