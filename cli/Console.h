// The console the program was started from, made ready for its texts and given back as it was,
// and the one way text reaches it: on a Windows console through the console's own wide-character
// call, which shows every character whatever the console's code page; everywhere else as UTF-8
// bytes. On Linux the terminal needs nothing.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace nalvik::cli {

// How a line on stderr is drawn again in place.
enum class TRedraw {
    None,     // not a terminal: progress comes as plain lines
    Escapes,  // a terminal that acts on escape sequences
    Spaces,   // a console that would show them as text: the line is overwritten with spaces
};

// Call once, early in main: how stderr redraws a line. On Windows it asks the console for
// escape sequences, and keeps them only when the console acts on them.
TRedraw PrepareConsole();

// Gives the console back its own settings; safe to call more than once and from a handler.
void RestoreConsole();

// True when the program is the only one on its console, as when started by a double-click:
// the window closes with the program, so it says how to use it and waits for a key first.
bool AloneOnItsConsole();
void WaitForAKey();

// text (UTF-8) to stream, whole and flushed: for everything written on the user-interface thread.
void WriteText(std::FILE* stream, std::string_view text);

// Every byte of text to stream, below its buffer (nothing is left there for the end of the
// process to flush); false when the stream refused them. Safe on any thread.
bool WriteToStream(std::FILE* stream, const std::string& text);

}  // namespace nalvik::cli
