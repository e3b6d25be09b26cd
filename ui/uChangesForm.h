// The change-log window: shows the rich-text change list that the program carries inside itself.
#pragma once

#include <QDialog>

class QTextEdit;

namespace nalvik {

class TChangesForm : public QDialog {
    Q_OBJECT

public:
    explicit TChangesForm(QWidget* parent = nullptr);

    // Loads the resource "Changes" into RichEdit1; runs whenever a window is created.
    void FormCreate();

    QTextEdit* RichEdit1 = nullptr;
};

}  // namespace nalvik
