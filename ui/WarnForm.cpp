#include "ui/WarnForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "ui/Unit1.h"
#include "ui/WindowFont.h"

namespace nalvik {

namespace {

const QColor Cream(255, 251, 240);

}  // namespace

TForm2::TForm2(TForm1& mainWindow)
    // A window of its own kept with the main window: no second taskbar button, and closing the
    // main window ends the program even while the dialog is shown.
    : QDialog(&mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      MainWindow(mainWindow) {
    setWindowTitle(QStringLiteral("Предупреждение!"));
    setFont(WindowFont(16));
    QPalette background = palette();
    background.setColor(QPalette::Window, Cream);
    setPalette(background);
    setAutoFillBackground(true);
    setFixedSize(514, 141);

    Label2 = new QLabel(QStringLiteral("Внимание!!!"), this);
    QFont bold = font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label2->move(32, 15);
    Label2->adjustSize();
    Label1 = new QLabel(QStringLiteral("Конфигурация входов/выходов не сохранится!"), this);
    Label1->move(136, 15);
    Label1->adjustSize();

    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(32, 53, 448, 41);

    // First in the tab order: it has the focus when the dialog opens.
    CheckBox1 = new QCheckBox(QStringLiteral("Выходы по умолчанию"), this);
    CheckBox1->setGeometry(48, 59, 337, 25);
    CheckBox1->setMouseTracking(true);
    CheckBox1->installEventFilter(this);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                              QStringLiteral("OK"), this);
    BitBtn1->setGeometry(128, 100, 73, 33);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                              QStringLiteral("Отмена"), this);
    BitBtn2->setGeometry(320, 100, 97, 33);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm2::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm2::BitBtn2Click);

    if (const QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
}

void TForm2::BitBtn1Click() {
    // Hidden throughout a run; should OK come all the same, it must neither change the choice
    // that the run reads at every step nor start a second run inside it.
    if (MainWindow.IsRunning()) {
        hide();
        return;
    }
    MainWindow.FactoryOutputs = CheckBox1->isChecked();
    hide();
    MainWindow.ProgramModule();
}

void TForm2::BitBtn2Click() {
    hide();
}

void TForm2::reject() {
    BitBtn2Click();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CheckBox1 && event->type() == QEvent::MouseMove) CheckBox1MouseMove();
    return QDialog::eventFilter(watched, event);
}

void TForm2::CheckBox1MouseMove() {
    CheckBox1->setToolTip(QString::fromUtf8(FactoryOutputsHint));
}

}  // namespace nalvik
