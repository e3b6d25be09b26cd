// Pictures of the windows for review and documentation (scripts/screenshots): the main window
// at start, the stop question, the warning dialog, the main window after a programming run, and
// the change-log window, as PNG files in a folder. Runs the update, so it is meant for the
// simulated module.
#pragma once

#include <QString>

namespace nalvik {

class TMainWindow;

// Returns an empty text when every picture was saved, else what went wrong.
QString TakeScreenshots(TMainWindow& mainWindow, const QString& dir);

}  // namespace nalvik
