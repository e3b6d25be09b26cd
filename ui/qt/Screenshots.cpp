#include "ui/qt/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

#include "front/WindowTexts.h"
#include "ui/qt/ChangeLogWindow.h"
#include "ui/qt/ErrorBox.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/WarningDialog.h"

namespace nalvik {

QString TakeScreenshots(TMainWindow& mainWindow, const QString& dir) {
    TWarningDialog& warningDialog = mainWindow.WarningDialog();
    if (!QDir().mkpath(dir)) return QStringLiteral("cannot create the folder ") + dir;
    QString failure;
    const auto save = [&](QWidget& window, const char* name) {
        QCoreApplication::processEvents();  // laid out and polished as on the screen
        const QString path = QDir(dir).filePath(QLatin1String(name));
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
    return failure;
}

}  // namespace nalvik
