/*
 * Builds the application on the first call, after choosing the platform, which Qt reads during
 * construction.
 */
#include "tests/changes/QtTestApplication.h"

#include <QApplication>

namespace nalvik::test {

void EnsureQtApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so they must outlive it.
    static int argc = 1;
    static char name[] = "changes_tests";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

}  // namespace nalvik::test
