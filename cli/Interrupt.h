// Ctrl-C, SIGTERM and SIGHUP: the first asks the running operation to stop at its next check
// (the console view says so); a second one ends the program at once, with exit status 130.
#pragma once

#include <string>

#include "cli/LogFile.h"

namespace nalvik::cli {

// quitLine: written to stderr as the program quits at the second request (the JSON "end"
// event), or empty.
void InstallInterruptHandler(const std::string& quitLine = {});
bool InterruptRequested();

// --log FILE: its last line ("exit 130") is written also when the program quits at once.
void RecordQuitIn(const TLogFile& file);

// For the bench's supervisor, which passes each request on to its runs: requests are only
// counted, and the program never quits by itself.
void InstallInterruptCounter();
int InterruptCount();

// The exit status of a program ended by a second request.
constexpr int ExitQuit = 130;

}  // namespace nalvik::cli
