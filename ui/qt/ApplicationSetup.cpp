/*
 * Gives the application object its names and window icon, then installs Qt's own Russian texts;
 * the translation comes last, so a failure there leaves the rest in place.
 */
#include "ui/qt/ApplicationSetup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "front/WindowTexts.h"

namespace nalvik {

bool SetUpApplication(QApplication& application, bool standInImages) {
    QApplication::setApplicationName(QStringLiteral("nalvik-programmer"));
    QApplication::setApplicationDisplayName(
        QString::fromStdString(front::texts::ProgramTitle(standInImages)));
    QApplication::setDesktopFileName(QStringLiteral("nalvik-programmer"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/nalvik-programmer.png")));

    auto* translator = new QTranslator(&application);  // lives as long as the application
    // On failure the translator is never installed; it stays a child of the application and is
    // deleted with it.
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QApplication::installTranslator(translator);
    return true;
}

}  // namespace nalvik
