// The console the program was started from, made ready for its texts and given back as it was:
// on Windows, the UTF-8 code page and the escape sequences that draw the progress bar in place,
// both restored on every way out; on Linux the terminal needs nothing.
#pragma once

#include <cstdio>
#include <string>

namespace nalvik::cli {

// Call once, early in main. True when stderr is a console that draws the bar in place; false
// where it cannot, and the progress comes as plain lines.
bool PrepareConsole();

// Gives the console back its own settings; safe to call more than once and from a handler.
void RestoreConsole();

// True when the program is the only one on its console, as when started by a double-click:
// the window closes with the program, so it says how to use it and waits for a key first.
bool AloneOnItsConsole();
void WaitForAKey();

// Every byte of text to stream, below its buffer (nothing is left there for the end of the
// process to flush); false when the stream refused them. Safe on any thread.
bool WriteToStream(std::FILE* stream, const std::string& text);

}  // namespace nalvik::cli
