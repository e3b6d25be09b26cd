// The program's one kind of message box: the error icon, a text, and OK, or OK and Cancel.
#pragma once

#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

namespace nalvik {

// The box, not yet shown. With Cancel, closing the box or pressing Escape counts as Cancel.
std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const QString& text, bool withCancel);

// Shows the box modally; true when the user chose OK.
bool ShowErrorBox(QWidget* parent, const QString& text, bool withCancel);

}  // namespace nalvik
