#include "ui/qt/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

namespace nalvik {

std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const QString& text, bool withCancel) {
    const QMessageBox::StandardButtons buttons =
        withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok;
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Ошибка"), text,
                                             buttons, parent);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setDefaultButton(QMessageBox::Ok);
    if (withCancel) box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

QWidget* BoxParent(QWidget* mainWindow) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return window;
    return mainWindow;
}

bool ShowErrorBox(QWidget* parent, const QString& text, bool withCancel) {
    return MakeErrorBox(parent, text, withCancel)->exec() == QMessageBox::Ok;
}

}  // namespace nalvik
