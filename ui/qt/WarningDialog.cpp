#include "ui/qt/WarningDialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "front/WindowLogic.h"
#include "front/WindowTexts.h"
#include "ui/qt/WindowFont.h"

namespace nalvik {

namespace texts = front::texts;

namespace {

const QColor Cream(255, 251, 240);

}  // namespace

TWarningDialog::TWarningDialog(QWidget& mainWindow)
    // A window of its own kept with the main window: no second taskbar button, and closing the
    // main window ends the program even while the dialog is shown.
    : QDialog(&mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QString::fromUtf8(texts::WarningCaption));
    setFont(WindowFont(16));
    QPalette background = palette();
    background.setColor(QPalette::Window, Cream);
    setPalette(background);
    setAutoFillBackground(true);
    setFixedSize(514, 141);

    AttentionLabel = new QLabel(QString::fromUtf8(texts::Attention), this);
    QFont bold = font();
    bold.setBold(true);
    AttentionLabel->setFont(bold);
    AttentionLabel->move(32, 15);
    AttentionLabel->adjustSize();
    WarningLabel = new QLabel(this);
    WarningLabel->move(136, 15);
    OutputsNote = new QLabel(QString::fromUtf8(texts::FactoryOutputsNote), this);
    OutputsNote->setFont(WindowFont(11));
    OutputsNote->move(136, 36);
    OutputsNote->adjustSize();

    OutputsFrame = new QFrame(this);
    OutputsFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    OutputsFrame->setGeometry(32, 53, 448, 41);

    // First in the tab order: it has the focus when the dialog opens.
    FactoryOutputsBox = new QCheckBox(QString::fromUtf8(texts::FactoryOutputsBox), this);
    FactoryOutputsBox->setGeometry(48, 59, 337, 25);
    FactoryOutputsBox->setMouseTracking(true);
    FactoryOutputsBox->installEventFilter(this);

    OkButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                               QStringLiteral("OK"), this);
    OkButton->setGeometry(128, 100, 73, 33);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                   QString::fromUtf8(texts::CancelButton), this);
    CancelButton->setGeometry(320, 100, 97, 33);

    if (const QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
}

void TWarningDialog::Attach(front::TWindowLogic& logic) {
    Logic = &logic;
    connect(OkButton, &QPushButton::clicked, this,
            [this, &logic] { logic.WarningAccepted(FactoryOutputsBox->isChecked()); });
    connect(CancelButton, &QPushButton::clicked, this, [&logic] { logic.WarningCancelled(); });
    connect(FactoryOutputsBox, &QCheckBox::toggled, this,
            [&logic](bool ticked) { logic.FactoryOutputsTicked(ticked); });
}

void TWarningDialog::SetWarning(const QString& text) {
    WarningLabel->setText(text);
    WarningLabel->adjustSize();
}

void TWarningDialog::reject() {
    if (Logic)
        Logic->WarningCancelled();
    else
        hide();
}

bool TWarningDialog::eventFilter(QObject* watched, QEvent* event) {
    // The hint appears once the pointer has moved over the box.
    if (watched == FactoryOutputsBox && event->type() == QEvent::MouseMove)
        FactoryOutputsBox->setToolTip(QString::fromUtf8(texts::FactoryOutputsHint));
    return QDialog::eventFilter(watched, event);
}

}  // namespace nalvik
