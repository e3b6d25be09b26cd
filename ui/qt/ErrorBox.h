// The program's message boxes: a fault (the error icon, a text, and OK, or OK and Cancel) or a
// question of the program's own.
#pragma once

#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

namespace nalvik {

// The box, not yet shown. With Cancel, closing the box or pressing Escape counts as Cancel. It
// stays on top, so that no window of the program (the warning dialog stays on top too) can
// hide it: being modal, a hidden box would leave the program looking hung.
std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const QString& text, bool withCancel);

// The parent under which a box opens in front of every window of the program: a visible window
// that stays on top when there is one, else the main window.
QWidget* BoxParent(QWidget* mainWindow);

// Shows the box modally; true when the user chose OK.
bool ShowErrorBox(QWidget* parent, const QString& text, bool withCancel);

// The program's own question (not a fault): the question icon, the program's title, OK and
// Cancel, on top as the error box; not yet shown.
std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* parent, const QString& text);
// Shows it modally; true when the user chose OK.
bool AskQuestionBox(QWidget* parent, const QString& text);

}  // namespace nalvik
