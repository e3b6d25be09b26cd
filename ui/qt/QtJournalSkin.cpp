/*
 * Connects the journal logic with the button and the line of counts in the main window and with a
 * modal journal window. That window lives on ShowJournal's stack, and Journal points at it while
 * it is open; rows or a summary that arrive at any other time are dropped. Attach has to come
 * before ShowJournal, which uses Logic without a check. The button and the line stay in the main
 * window, so their setters need no such test.
 */
#include "ui/qt/QtJournalSkin.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "front/JournalLogic.h"
#include "front/JournalTexts.h"
#include "front/WindowTexts.h"
#include "ui/qt/JournalWindow.h"
#include "ui/qt/MainWindow.h"

namespace nalvik {

namespace texts = front::texts;

TQtJournalSkin::TQtJournalSkin(TMainWindow& mainWindow)
    : SaveFileBox([this](const QString& suggested) {
          // With no journal open the dialog gets no parent; the message box below does the same.
          return QFileDialog::getSaveFileName(Journal ? static_cast<QWidget*>(Journal) : nullptr,
                                              QString::fromUtf8(texts::JournalExport()), suggested,
                                              QString::fromUtf8(texts::CsvFilesFilter()));
      }),
      MessageBox([this](const QString& text, bool error) {
          QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information,
                          QString::fromUtf8(texts::ApplicationTitle()), text, QMessageBox::Ok,
                          Journal);
          box.exec();
      }),
      MainWindow(mainWindow) {
    // The main window places both in its row under the buttons: the line left, the button right.
    JournalButton = new QPushButton(QString::fromUtf8(texts::JournalButton()), &MainWindow);
    JournalButton->setObjectName(QStringLiteral("JournalButton"));
    TodayLabel = new QLabel(&MainWindow);
    TodayLabel->setObjectName(QStringLiteral("TodayLabel"));
    TodayLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Looks both up by object name, so the names have to be set by now. The line gets whatever
    // width the button leaves, so a later change of its text needs no new layout.
    mainWindow.PlaceRows();
}

void TQtJournalSkin::Attach(front::TJournalLogic& logic) {
    Logic = &logic;
    QObject::connect(JournalButton, &QPushButton::clicked, JournalButton,
                     [&logic] { logic.JournalClicked(); });
}

void TQtJournalSkin::SetTodayCounts(const std::string& text) {
    TodayLabel->setText(QString::fromStdString(text));
}

void TQtJournalSkin::SetJournalEnabled(bool enabled) {
    JournalButton->setEnabled(enabled);
}

void TQtJournalSkin::ShowJournal(const front::TJournalFilter& filter) {
    TJournalWindow window(&MainWindow, *Logic, filter);
    Journal = &window;
    // Comes after Journal is set, so that rows and a summary the logic sends from inside this call
    // reach the window; before exec(), so that they are there when it opens.
    Logic->FilterChanged(filter);
    // Runs from exec()'s event loop; as the timer's context, the window takes the pending call
    // with it if it goes first.
    if (OnJournalShown) QTimer::singleShot(0, &window, [this, &window] { OnJournalShown(window); });
    window.exec();
    Journal = nullptr;
}

void TQtJournalSkin::SetJournalRows(const std::vector<std::vector<std::string>>& rows) {
    if (Journal) Journal->SetRows(rows);
}

void TQtJournalSkin::SetJournalSummary(const std::string& text) {
    if (Journal) Journal->SetSummary(text);
}

std::string TQtJournalSkin::AskSaveFile(const std::string& suggestedName) {
    // A cancelled dialog gives an empty string, which the caller has to take as no file chosen.
    return SaveFileBox(QString::fromStdString(suggestedName)).toStdString();
}

void TQtJournalSkin::ShowJournalMessage(const std::string& text, bool error) {
    MessageBox(QString::fromStdString(text), error);
}

}  // namespace nalvik
