/*
 * Builds the error box and, through ShowErrorBox, runs it until the user answers. Keeping the two
 * apart lets a caller show the box without blocking.
 */
#include "ui/ErrorBox.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace nalvik {

std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const QString& text, bool withCancel) {
    const QMessageBox::StandardButtons buttons =
        withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok;
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Ошибка"), text,
                                             buttons, parent);
    box->setDefaultButton(QMessageBox::Ok);
    if (withCancel) {
        box->button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
        box->setEscapeButton(QMessageBox::Cancel);
    }
    return box;
}

bool ShowErrorBox(QWidget* parent, const QString& text, bool withCancel) {
    // The temporary box lives until exec has returned and its answer is compared, then is
    // destroyed.
    return MakeErrorBox(parent, text, withCancel)->exec() == QMessageBox::Ok;
}

}  // namespace nalvik
