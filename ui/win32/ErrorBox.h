// The program's message boxes: the system's box of the error kind, or of the question kind for
// the program's own questions, owned by the window in front so that it never opens behind it,
// and above the windows that stay on top when its owner does.
#pragma once

#include <windows.h>

#include <string>

namespace nalvik::win32 {

// Shows text with OK, and Cancel beside it when asked; true for OK. The box's title bar bears
// icon, the program's, when one is given.
bool ShowErrorBox(HWND owner, const std::string& text, bool withCancel, HICON icon = nullptr);

// Asks the program's own question (the question icon, the program's title), OK and Cancel;
// true for OK.
bool AskQuestionBox(HWND owner, const std::string& text, HICON icon = nullptr);

}  // namespace nalvik::win32
