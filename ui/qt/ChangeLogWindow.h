// The change-log window: shows the change list that the program carries inside itself, in
// Markdown.
#pragma once

#include <QDialog>

class QTextEdit;

namespace nalvik {

class TChangeLogWindow : public QDialog {
    Q_OBJECT

public:
    explicit TChangeLogWindow(QWidget* parent = nullptr);

    // Loads the resource "Changes" into View; runs whenever a window is created.
    void LoadChangeLog();

    QTextEdit* View = nullptr;
};

}  // namespace nalvik
