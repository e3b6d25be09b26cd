// The program's one kind of message box: the error icon, a text, and OK, or OK and Cancel.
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

}  // namespace nalvik
