/*
 * Passes the bench logic's calls on to a modal window that lives on ShowBench's stack. Window
 * points at it while it is open, and the calls that change the window do nothing when the pointer
 * is null. Attach has to come before ShowBench, which dereferences Logic. The boxes look at Window
 * when they are called, not when they are set up, so they open over whichever window is in use.
 */
#include "ui/qt/QtBenchSkin.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "front/BenchLogic.h"
#include "front/WindowLogic.h"
#include "front/WindowTexts.h"
#include "ui/qt/BenchWindow.h"
#include "ui/qt/ErrorBox.h"
#include "ui/qt/MainWindow.h"

namespace nalvik {

namespace texts = front::texts;

TQtBenchSkin::TQtBenchSkin(TMainWindow& mainWindow)
    : QuestionBox([this](const QString& text) {
          return AskQuestionBox(Window ? static_cast<QWidget*>(Window) : &MainWindow, text);
      }),
      WarningBox([this](const QString& text) {
          QMessageBox box(QMessageBox::Warning, QString::fromUtf8(texts::WarningCaption()), text,
                          QMessageBox::Ok | QMessageBox::Cancel, Window);
          // Enter pressed by habit declines the warning; closing the box with Escape counts as
          // Cancel too.
          box.setDefaultButton(QMessageBox::Cancel);
          return box.exec() == QMessageBox::Ok;
      }),
      MessageBox([this](const QString& text) {
          QMessageBox box(QMessageBox::Information, QString::fromUtf8(texts::ApplicationTitle()),
                          text, QMessageBox::Ok,
                          Window ? static_cast<QWidget*>(Window) : &MainWindow);
          box.exec();
      }),
      MainWindow(mainWindow) {
    // The main window places it in its row of buttons, left of "Сохранить журнал".
    BenchButton = new QPushButton(QString::fromUtf8(texts::BenchButton()), &MainWindow);
    // PlaceRows and the main window's Button() find the button by this name, so it has to be set
    // before the rows are placed.
    BenchButton->setObjectName(QStringLiteral("BenchButton"));
    mainWindow.PlaceRows();
}

void TQtBenchSkin::Attach(front::TWindowLogic& windowLogic, front::TBenchLogic& benchLogic) {
    Logic = &benchLogic;
    QObject::connect(BenchButton, &QPushButton::clicked, BenchButton,
                     [&windowLogic] { windowLogic.BenchClicked(); });
}

void TQtBenchSkin::ShowBench(std::size_t rows) {
    TBenchWindow window(&MainWindow, *Logic, rows);
    // exec() returns when the window has closed, so the pointer is set before it and cleared after
    // it; left set, it would point into a finished stack frame.
    Window = &window;
    // The zero timer fires once exec() runs its event loop, so the callback finds the window open.
    if (OnBenchShown) QTimer::singleShot(0, &window, [this, &window] { OnBenchShown(window); });
    window.exec();
    Window = nullptr;
}

void TQtBenchSkin::CloseBench() {
    if (Window) Window->CloseNow();
}

void TQtBenchSkin::SetBenchRow(std::size_t index, const front::TBenchRowView& row) {
    if (Window) Window->SetRow(index, row);
}

void TQtBenchSkin::SetBenchStartEnabled(bool enabled) {
    if (Window) Window->StartButton->setEnabled(enabled);
}

void TQtBenchSkin::SetBenchSummary(const std::string& text) {
    if (Window) Window->SetSummary(text);
}

bool TQtBenchSkin::AskBenchQuestion(const std::string& text) {
    return QuestionBox(QString::fromStdString(text));
}

bool TQtBenchSkin::AskBenchWarning(const std::string& text) {
    return WarningBox(QString::fromStdString(text));
}

void TQtBenchSkin::ShowBenchMessage(const std::string& text) {
    MessageBox(QString::fromStdString(text));
}

}  // namespace nalvik
