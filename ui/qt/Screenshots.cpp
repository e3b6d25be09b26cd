/*
 * Drives the real windows through a programming run and a bench run and saves a PNG at each stage.
 * The steps depend on their order, since each click brings up the state that the next picture
 * shows. The bench part runs from a timer inside the window's own event loop, because the click
 * that opens the window does not return until it is closed. The result is empty on success;
 * otherwise it tells what went wrong.
 */
#include "ui/qt/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "front/WindowTexts.h"
#include "ui/qt/BenchWindow.h"
#include "ui/qt/ChangeLogWindow.h"
#include "ui/qt/ErrorBox.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/QtBenchSkin.h"
#include "ui/qt/WarningDialog.h"

namespace nalvik {

namespace {

// The bench's bar furthest on, in tenths of a percent.
int FurthestBar(const TBenchWindow& window) {
    // Starting at 0 covers a window without bars and a bar that has been reset, whose value lies
    // below its minimum.
    int furthest = 0;
    for (const QProgressBar* bar : window.findChildren<QProgressBar*>())
        furthest = std::max(furthest, bar->value());
    return furthest;
}

}  // namespace

QString TakeScreenshots(TMainWindow& mainWindow, TQtBenchSkin& benchSkin, const QString& dir) {
    TWarningDialog& warningDialog = mainWindow.WarningDialog();
    if (!QDir().mkpath(dir)) return QStringLiteral("cannot create the folder ") + dir;
    QString failure;
    const auto save = [&](QWidget& window, const char* name) {
        QCoreApplication::processEvents();  // laid out and polished as on the screen
        const QString path = QDir(dir).filePath(QLatin1String(name));
        // The picture is saved in any case, but a failure already noted is kept, so the first
        // cause is the one reported.
        if (!window.grab().save(path) && failure.isEmpty())
            failure = QStringLiteral("cannot write ") + path;
    };

    save(mainWindow, "main-window.png");
    const auto question =
        MakeQuestionBox(&mainWindow, QString::fromUtf8(front::texts::StopQuestion()));
    question->show();
    save(*question, "stop-question.png");
    question->hide();
    mainWindow.StartButton->click();
    save(warningDialog, "warning-dialog.png");
    warningDialog.OkButton->click();  // the whole programming run
    save(mainWindow, "main-window-after-run.png");

    TChangeLogWindow changes;
    changes.show();
    save(changes, "change-log.png");
    changes.hide();

    // The window of several modules: started, its warning taken, pictured while the first runs
    // are a quarter on, and once every run has ended.
    bool duringRun = false;
    benchSkin.WarningBox = [](const QString&) { return true; };
    // A message during the bench counts as a failure; a real box would wait here for an answer.
    benchSkin.MessageBox = [&](const QString& text) { failure = text; };
    benchSkin.OnBenchShown = [&](TBenchWindow& window) {
        auto* watch = new QTimer(&window);
        QObject::connect(watch, &QTimer::timeout, &window, [&, watch] {
            // With bars at 120, 260 and 90 the furthest is 260, past the 250 that stand for a
            // quarter, and the picture is taken once. An empty summary shows that the runs have
            // not ended.
            if (!duringRun && window.Summary->text().isEmpty() && FurthestBar(window) >= 250) {
                save(window, "bench-during-run.png");
                duringRun = true;
            }
            // The enabled start button is not enough, as it can be pressed before the runs too.
            // Accepting a failure in place of a summary lets the window close when a message ended
            // the bench early; otherwise the click below would never return.
            if (window.StartButton->isEnabled() &&
                (!window.Summary->text().isEmpty() || !failure.isEmpty())) {
                watch->stop();
                save(window, "bench-after-run.png");
                window.CloseButton->click();
            }
        });
        watch->start(50);
        window.StartButton->click();
    };
    mainWindow.findChild<QPushButton*>(QStringLiteral("BenchButton"))->click();
    // Reached after the window has closed. The flag is still false if no 50 ms tick met a bar at a
    // quarter or more before the summary appeared, as with very short runs.
    if (!duringRun && failure.isEmpty()) failure = QStringLiteral("the bench's runs ended unseen");
    return failure;
}

}  // namespace nalvik
