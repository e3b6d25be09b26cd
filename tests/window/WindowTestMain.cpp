// The test program's own main: the QApplication lives on main's stack and goes before the
// program's exit handlers run, which Qt's input devices (made by the key and mouse events the
// tests send) need.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/qt/ApplicationSetup.h"
#include "update/FirmwareImages.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // As the program sets it up with the images it carries; a test checks it did.
    nalvik::SetUpApplication(application, nalvik::UsesStandInImages());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
