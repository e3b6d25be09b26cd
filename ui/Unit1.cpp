#include "ui/Unit1.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "link/uAdapter.h"
#include "platform/NotifyWindow.h"
#include "platform/Tone.h"
#include "ui/ApplicationSetup.h"
#include "ui/ErrorBox.h"
#include "ui/NotifyPump.h"
#include "ui/WarnForm.h"
#include "ui/WindowFont.h"
#include "ui/uChangesForm.h"
#include "update/FirmwareUpdate.h"

namespace nalvik {

namespace {

// Sizes in pixels at 96 dpi; Qt scales them, and the fonts, on a high-density screen.
constexpr int ClientWidth = 355;
constexpr int ClientHeight = 271;
constexpr int LogHeight = 65;
constexpr int StatusHeight = 17;
constexpr int InitialBarMaximum = 49152;

const QString VersionsText = QStringLiteral(
    "Обновление PCB: V14,V17 Ver: 05.30\r\n"
    "        Обновление доступно для версий:\r\n"
    "        - PCB: V14,V17; Ver: 05.23 - 05.30\r\n");
const QString BoardsText = QStringLiteral("  Поддерживаемые версии плат: V14,V17");

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QPoint place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(place);
    label->adjustSize();
    return label;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), ErrorBox([this](const QString& text, bool withCancel) {
          return ShowErrorBox(BoxParent(this), text, withCancel);
      }) {
    setWindowTitle(QString::fromUtf8(ApplicationTitle));
    setFont(WindowFont(11));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(ClientWidth, ClientHeight);
    CreateControls();
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
    // Created in the tab order: the start button first, so that it has the focus at start.
    btnStartTest = MakeButton(this, "btnStartTest", QStringLiteral("Начать программирование"),
                              {0, 0, 177, 57});
    Button1 =
        MakeButton(this, "Button1", QStringLiteral("Запрос режима работы"), {183, 0, 172, 57});
    Label3 = MakeLabel(this, "Label3", QStringLiteral("Ход выполнения :"), {8, 63});

    Bar1 = new QProgressBar(this);
    Bar1->setObjectName(QStringLiteral("Bar1"));
    Bar1->setGeometry(0, 81, 355, 33);
    Bar1->setRange(0, InitialBarMaximum);
    Bar1->setValue(0);
    Bar1->setTextVisible(false);  // StaticText2 shows the percentage

    Label1 = MakeLabel(this, "Label1", QString(), {8, 120});
    StaticText2 = MakeLabel(this, "StaticText2", QString(), {270, 128});
    StaticText2->setFont(WindowFont(19));

    btnChanges = MakeButton(this, "btnChanges", QStringLiteral("Изменения"), {275, 158, 75, 25});
    btnChanges->hide();

    Log = new QPlainTextEdit(this);
    Log->setObjectName(QStringLiteral("Log"));
    Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StaticText1 = MakeLabel(this, "StaticText1", QString(), {0, 0});
    DockToBottom();

    // Enter on a focused button presses it, and Tab leaves the memo, as in the program's other
    // windows (a memo would otherwise take Tab as a character).
    btnStartTest->setAutoDefault(true);
    Button1->setAutoDefault(true);
    Log->setTabChangesFocus(true);

    btnStartTest->setFocus();
    btnStartTest->installEventFilter(this);
    connect(btnStartTest, &QPushButton::clicked, this, &TForm1::btnStartTestClick);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(btnChanges, &QPushButton::clicked, this, &TForm1::btnChangesClick);
}

void TForm1::FormCreate() {
    FactoryOutputs = false;
    NotifyPump = std::make_unique<TQtNotifyPump>();
    Adapter = std::make_unique<TAdapter>();
    Update = std::make_unique<TFirmwareUpdate>(*Adapter, *this);
    Adapter->SetDeviceDescription(AdapterDescription);
    Adapter->SetOnMessage([this](TAdapter& sender, TLanMsg& message, bool& handled) {
        AdapterMessage(sender, message, handled);
    });
    Adapter->Connect();
    Label1->setText(VersionsText);
    Label1->adjustSize();
    StaticText1->setText(BoardsText);
    KeepControlsClearOfTheLog();
}

void TForm1::KeepControlsClearOfTheLog() {
    // The log and the status line are docked to the bottom edge; a shorter window would lay them
    // over the version text and the percentage, which keep their places.
    const int percentBottom = StaticText2->y() + QFontMetrics(StaticText2->font()).height();
    const int above = std::max(Label1->geometry().bottom() + 1, percentBottom);
    setMinimumSize(ClientWidth, above + LogHeight + StatusHeight);
}

void TForm1::SetChangesForm(std::unique_ptr<TChangesForm> form) {
    ChangesForm = std::move(form);
}

void TForm1::ProgramModule() {
    Update->ProgramModule();
}

bool TForm1::IsRunning() const {
    return Update->IsRunning();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A running update stops at its next check; the event loop ends with this window.
    StopRequested = true;
    event->accept();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    DockToBottom();
}

void TForm1::DockToBottom() {
    StaticText1->setGeometry(0, height() - StatusHeight, width(), StatusHeight);
    Log->setGeometry(0, height() - StatusHeight - LogHeight, width(), LogHeight);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == btnStartTest && event->type() == QEvent::KeyPress)
        btnStartTestKeyDown(static_cast<QKeyEvent*>(event)->key());
    return QWidget::eventFilter(watched, event);  // the key goes on to the button
}

void TForm1::btnStartTestClick() {
    // A start during an update's event handling would begin a second update of the same module
    // inside the first: the warning dialog, whose OK starts it, stays hidden meanwhile.
    if (IsRunning() || Form2 == nullptr) return;
    if (!Form2->isVisible()) {
        Form2->show();
        return;
    }
    Form2->raise();
    Form2->activateWindow();
}

void TForm1::btnStartTestKeyDown(int key) {
    if (key != Qt::Key_Escape) return;
    if (!ErrorBox(QString::fromUtf8(StopQuestion), true)) return;
    StopRequested = true;
    Button1->setEnabled(true);
}

void TForm1::Button1Click() {
    Update->QueryMode();
}

void TForm1::btnChangesClick() {
    if (!ChangesForm) ChangesForm = std::make_unique<TChangesForm>();
    ChangesForm->exec();
    ChangesForm.reset();  // the next click loads the change log afresh
}

void TForm1::AdapterMessage(TAdapter&, TLanMsg&, bool&) {
    // Every message goes on to the dispatcher's drop rules and the event log.
}

void TForm1::LogLine(const QString& first, const QString& second, bool flag) {
    Log->appendPlainText(flag ? first : second);
    QPalette palette = Log->palette();
    palette.setColor(QPalette::Text, Qt::black);
    Log->setPalette(palette);
}

void TForm1::ClearLog() {
    Log->clear();
}

void TForm1::AddLogLine(const std::string& text) {
    LogLine(QString::fromStdString(text), QString(), true);
}

void TForm1::RefreshLog() {
    Log->viewport()->repaint();
}

void TForm1::SetProgress(int position, int maximum) {
    Bar1->setMaximum(maximum);
    Bar1->setValue(position);
}

void TForm1::SetPercentText(const std::string& text) {
    StaticText2->setText(QString::fromStdString(text));
    StaticText2->adjustSize();
}

bool TForm1::AskOkCancel(const std::string& text) {
    return ErrorBox(QString::fromStdString(text), true);
}

void TForm1::ShowError(const std::string& text) {
    ErrorBox(QString::fromStdString(text), false);
}

void TForm1::SetModeQueryEnabled(bool enabled) {
    Button1->setEnabled(enabled);
}

void TForm1::ProcessEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    DispatchPostedNotifications();
}

void TForm1::Beep(unsigned frequencyHz, unsigned durationMs) {
    nalvik::Beep(frequencyHz, durationMs);
}

}  // namespace nalvik
