// The Qt skin of the job journal: the "Журнал работ" button and the line of today's jobs, which
// the main window places in its row under the buttons, and the journal window, opened modally.
#pragma once

#include <QString>
#include <functional>

#include "front/JournalSkin.h"

class QLabel;
class QPushButton;
class QWidget;

namespace nalvik {

namespace front {
class TJournalLogic;
}  // namespace front

class TJournalWindow;
class TMainWindow;

class TQtJournalSkin : public front::TJournalSkin {
public:
    explicit TQtJournalSkin(TMainWindow& mainWindow);

    // The logic that the user's actions go to; it outlives nothing of this skin's.
    void Attach(front::TJournalLogic& logic);

    void SetTodayCounts(const std::string& text) override;
    void SetJournalEnabled(bool enabled) override;
    void ShowJournal(const front::TJournalFilter& filter) override;
    void SetJournalRows(const std::vector<std::vector<std::string>>& rows) override;
    void SetJournalSummary(const std::string& text) override;
    std::string AskSaveFile(const std::string& suggestedName) override;
    void ShowJournalMessage(const std::string& text, bool error) override;

    // The save dialog and the message boxes go through these; tests answer in their place.
    std::function<QString(const QString& suggested)> SaveFileBox;
    std::function<void(const QString& text, bool error)> MessageBox;
    // Called with the journal window once it is open (a test acts in it, then closes it).
    std::function<void(TJournalWindow&)> OnJournalShown;

    QPushButton* JournalButton = nullptr;
    QLabel* TodayLabel = nullptr;

private:
    QWidget& MainWindow;
    front::TJournalLogic* Logic = nullptr;
    TJournalWindow* Journal = nullptr;  // while it is open
};

}  // namespace nalvik
