/*
 * Drives the windows through one session by clicking their buttons and saves a PNG of each stage.
 * The order matters, since each click prepares the next picture.
 */
#include "ui/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

#include "ui/ErrorBox.h"
#include "ui/Unit1.h"
#include "ui/WarnForm.h"
#include "ui/uChangesForm.h"

namespace nalvik {

QString TakeScreenshots(TForm1& mainWindow, TForm2& warningDialog, const QString& dir) {
    if (!QDir().mkpath(dir)) return QStringLiteral("cannot create the folder ") + dir;
    // Keeps only the first failed write; later pictures are still tried, and an empty result means
    // success.
    QString failure;
    const auto save = [&](QWidget& window, const char* name) {
        QCoreApplication::processEvents();  // laid out and polished as on the screen
        const QString path = QDir(dir).filePath(QLatin1String(name));
        if (!window.grab().save(path) && failure.isEmpty())
            failure = QStringLiteral("cannot write ") + path;
    };

    save(mainWindow, "main-window.png");
    const auto question = MakeErrorBox(&mainWindow, QString::fromUtf8(StopQuestion), true);
    // Uses show, not exec, which would wait here for an answer and never reach the grab.
    question->show();
    save(*question, "stop-question.png");
    question->hide();
    mainWindow.btnStartTest->click();
    save(warningDialog, "warning-dialog.png");
    warningDialog.BitBtn1->click();  // the whole programming run
    save(mainWindow, "main-window-after-run.png");

    TChangesForm changes;
    changes.show();
    save(changes, "change-log.png");
    return failure;
}

}  // namespace nalvik
