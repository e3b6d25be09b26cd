/*
 * Gives the application its names, icon and Qt translation. The names and icon are set before the
 * translation is loaded, so they stay in place when SetUpApplication returns false.
 */
#include "ui/ApplicationSetup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

namespace nalvik {

QString ProgramTitle(bool standInImages) {
    return QString::fromUtf8(ApplicationTitle) +
           (standInImages ? QString::fromUtf8(StandInTitleSuffix) : QString());
}

bool SetUpApplication(QApplication& application, bool standInImages) {
    QApplication::setApplicationName(QStringLiteral("nalvik-programmer"));
    QApplication::setApplicationDisplayName(ProgramTitle(standInImages));
    QApplication::setDesktopFileName(QStringLiteral("nalvik-programmer"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/nalvik-programmer.png")));

    auto* translator = new QTranslator(&application);  // lives as long as the application
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QApplication::installTranslator(translator);
    return true;
}

}  // namespace nalvik
