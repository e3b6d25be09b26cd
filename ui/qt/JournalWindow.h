// The Qt skin's "Журнал работ" window: the days from and until, the outcome, the jobs' table
// (newest first), the line of counts under it, and the export to CSV. What a change or a press
// does is the journal logic's.
#pragma once

#include <QDialog>

#include "front/JournalSkin.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace nalvik {

namespace front {
class TJournalLogic;
}  // namespace front

class TJournalWindow : public QDialog {
    Q_OBJECT

public:
    TJournalWindow(QWidget* parent, front::TJournalLogic& logic,
                   const front::TJournalFilter& filter);

    void SetRows(const std::vector<std::vector<std::string>>& rows);
    void SetSummary(const std::string& text);

    QDateEdit* From = nullptr;
    QDateEdit* Until = nullptr;
    QComboBox* Outcome = nullptr;
    QTableWidget* Table = nullptr;
    QLabel* Summary = nullptr;
    QPushButton* ExportButton = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    front::TJournalFilter Filter() const;
};

}  // namespace nalvik
