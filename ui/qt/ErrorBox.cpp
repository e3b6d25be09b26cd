/*
 * Builds the program's modal message boxes and reduces the user's answer to a bool. Both kinds of
 * box come from MakeBox and differ only in icon, title and whether Cancel is offered; the Show and
 * Ask functions run them and destroy them on return.
 */
#include "ui/qt/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include "front/WindowTexts.h"

namespace nalvik {

namespace {

std::unique_ptr<QMessageBox> MakeBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                     const QString& text, bool withCancel) {
    const QMessageBox::StandardButtons buttons =
        withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok;
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setDefaultButton(QMessageBox::Ok);
    // Without Cancel, OK is the only button, and Qt then takes it as the escape button by itself.
    if (withCancel) box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const QString& text, bool withCancel) {
    return MakeBox(parent, QMessageBox::Critical, QString::fromUtf8(front::texts::ErrorCaption()),
                   text, withCancel);
}

std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* parent, const QString& text) {
    return MakeBox(parent, QMessageBox::Question,
                   QString::fromUtf8(front::texts::ApplicationTitle()), text, true);
}

bool AskQuestionBox(QWidget* parent, const QString& text) {
    return MakeQuestionBox(parent, text)->exec() == QMessageBox::Ok;
}

QWidget* BoxParent(QWidget* mainWindow) {
    // The first match wins; with no such window the main window is returned as given, null
    // included.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return window;
    return mainWindow;
}

bool ShowErrorBox(QWidget* parent, const QString& text, bool withCancel) {
    return MakeErrorBox(parent, text, withCancel)->exec() == QMessageBox::Ok;
}

}  // namespace nalvik
