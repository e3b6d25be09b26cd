#include "ui/qt/MainWindow.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include "front/WindowLogic.h"
#include "front/WindowTexts.h"
#include "platform/NotifyWindow.h"
#include "platform/Tone.h"
#include "ui/qt/ChangeLogWindow.h"
#include "ui/qt/ErrorBox.h"
#include "ui/qt/NotifyPump.h"
#include "ui/qt/WarningDialog.h"
#include "ui/qt/WindowFont.h"

namespace nalvik {

namespace texts = front::texts;

namespace {

// Sizes in pixels at 96 dpi; Qt scales them, and the fonts, on a high-density screen.
constexpr int ClientWidth = 355;
constexpr int ClientHeight = 271;
constexpr int LogHeight = 65;
constexpr int StatusHeight = 17;
// The log's top edge at the window's own size; a taller window gives the log the extra height.
constexpr int LogTop = ClientHeight - StatusHeight - LogHeight;

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, QRect place) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QPoint place) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    label->move(place);
    label->adjustSize();
    return label;
}

}  // namespace

TMainWindow::TMainWindow()
    : ErrorBox([this](const QString& text, bool withCancel) {
          return ShowErrorBox(BoxParent(this), text, withCancel);
      }),
      QuestionBox([this](const QString& text) { return AskQuestionBox(BoxParent(this), text); }),
      SaveFileDialog([this](const QString& offered) {
          return QFileDialog::getSaveFileName(this, QString::fromUtf8(texts::SaveLogButton()),
                                              offered, QString::fromUtf8(texts::TextFilesFilter()));
      }),
      NotifyPump(std::make_unique<TQtNotifyPump>()) {
    setFont(WindowFont(11));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(ClientWidth, ClientHeight);
    CreateControls();
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    Dialog = std::make_unique<TWarningDialog>(*this);
}

TMainWindow::~TMainWindow() = default;

void TMainWindow::CreateControls() {
    // Created in the tab order: the start button first, so that it has the focus at start.
    StartButton = MakeButton(this, "StartButton", texts::StartButton(), {0, 0, 177, 57});
    ModeQueryButton =
        MakeButton(this, "ModeQueryButton", texts::ModeQueryButton(), {183, 0, 172, 57});
    ProgressLabel = MakeLabel(this, "ProgressLabel", texts::ProgressLabel(), {8, 63});
    // Beside it, up to the right edge: the run's elapsed time and time left.
    RunTimeLabel = MakeLabel(this, "RunTimeLabel", "", {110, 63});
    RunTimeLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(0, 81, 355, 33);
    ProgressBar->setTextVisible(false);  // PercentLabel shows the percentage

    VersionsLabel = MakeLabel(this, "VersionsLabel", "", {8, 120});
    PercentLabel = MakeLabel(this, "PercentLabel", "", {270, 128});
    PercentLabel->setFont(WindowFont(19));

    ChangeLogButton =
        MakeButton(this, "ChangeLogButton", texts::ChangeLogButton(), {275, 158, 75, 25});
    // Beside "Изменения", as wide as its caption needs.
    SaveLogButton = MakeButton(this, "SaveLogButton", texts::SaveLogButton(), {166, 158, 105, 25});
    const int saveWidth = std::max(105, SaveLogButton->sizeHint().width());
    SaveLogButton->setGeometry(271 - saveWidth, 158, saveWidth, 25);

    Log = new QPlainTextEdit(this);
    Log->setObjectName(QStringLiteral("Log"));
    Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // What the procedures write stays as they wrote it; it can still be selected and copied.
    Log->setReadOnly(true);
    Log->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    BoardsLabel = MakeLabel(this, "BoardsLabel", "", {0, 0});
    DockToBottom();

    // Enter on a focused button presses it, and Tab leaves the memo, as in the program's other
    // windows (a memo would otherwise take Tab as a character).
    StartButton->setAutoDefault(true);
    ModeQueryButton->setAutoDefault(true);
    Log->setTabChangesFocus(true);

    StartButton->setFocus();
}

void TMainWindow::Attach(front::TWindowLogic& logic) {
    Logic = &logic;
    connect(StartButton, &QPushButton::clicked, this, [&logic] { logic.StartClicked(); });
    connect(ModeQueryButton, &QPushButton::clicked, this, [&logic] { logic.ModeQueryClicked(); });
    connect(ChangeLogButton, &QPushButton::clicked, this, [&logic] { logic.ChangeLogClicked(); });
    connect(SaveLogButton, &QPushButton::clicked, this, [&logic] { logic.SaveLogClicked(); });
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [&logic] { logic.IdleTick(); });
    idle->start(front::TWindowLogic::IdlePeriod);
    Dialog->Attach(logic);
}

void TMainWindow::KeepControlsClearOfTheLog() {
    // The log and the status line are docked to the bottom edge; a shorter window would lay them
    // over the version text and the percentage, which keep their places.
    const int percentBottom = PercentLabel->y() + QFontMetrics(PercentLabel->font()).height();
    const int above = std::max({VersionsLabel->geometry().bottom() + 1, percentBottom,
                                ChangeLogButton->geometry().bottom() + 1,
                                SaveLogButton->geometry().bottom() + 1});
    setMinimumSize(ClientWidth, above + LogHeight + StatusHeight);
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    if (Logic == nullptr || Logic->CloseRequested())
        event->accept();
    else
        event->ignore();
}

void TMainWindow::keyPressEvent(QKeyEvent* event) {
    // Escape wherever the focus is in the window: the buttons and the log pass it on to here.
    if (Logic && event->key() == Qt::Key_Escape)
        Logic->EscapePressed();
    else
        QWidget::keyPressEvent(event);
}

void TMainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    DockToBottom();
}

void TMainWindow::DockToBottom() {
    // The bar and the log take what the window has beyond its own size; the status line stays at
    // the bottom edge, and a shorter window keeps the log's own height above it.
    ProgressBar->resize(width(), ProgressBar->height());
    RunTimeLabel->setGeometry(110, 63, width() - 118, ProgressBar->y() - 63);
    const int logBottom = height() - StatusHeight;
    const int logTop = std::min(LogTop, logBottom - LogHeight);
    BoardsLabel->setGeometry(0, logBottom, width(), StatusHeight);
    Log->setGeometry(0, logTop, width(), logBottom - logTop);
}

void TMainWindow::ClearLog() {
    Log->clear();
}

void TMainWindow::AddLogLine(const std::string& text) {
    Log->appendPlainText(QString::fromStdString(text));
    QPalette palette = Log->palette();
    palette.setColor(QPalette::Text, Qt::black);
    Log->setPalette(palette);
}

void TMainWindow::RefreshLog() {
    Log->viewport()->repaint();
}

void TMainWindow::SetProgress(int position, int maximum) {
    ProgressBar->setMaximum(maximum);
    ProgressBar->setValue(position);
}

void TMainWindow::SetText(front::TTextField field, const std::string& text) {
    const QString qtext = QString::fromStdString(text);
    switch (field) {
        case front::TTextField::Title:
            setWindowTitle(qtext);
            return;
        case front::TTextField::Versions:
            VersionsLabel->setText(qtext);
            VersionsLabel->adjustSize();
            KeepControlsClearOfTheLog();
            return;
        case front::TTextField::Boards:
            BoardsLabel->setText(qtext);
            return;
        case front::TTextField::Percent:
            PercentLabel->setText(qtext);
            PercentLabel->adjustSize();
            return;
        case front::TTextField::RunTime:
            RunTimeLabel->setText(qtext);
            return;
        case front::TTextField::Plan:
            Dialog->SetPlan(qtext);
            return;
        case front::TTextField::Warning:
            Dialog->SetWarning(qtext);
            return;
    }
}

QPushButton* TMainWindow::Button(front::TControl control) const {
    switch (control) {
        case front::TControl::StartButton:
            return StartButton;
        case front::TControl::ModeQueryButton:
            return ModeQueryButton;
        case front::TControl::SaveLogButton:
            return SaveLogButton;
        case front::TControl::BenchButton:
            return findChild<QPushButton*>(QStringLiteral("BenchButton"));
        case front::TControl::ChangeLogButton:
            break;
    }
    return ChangeLogButton;
}

void TMainWindow::SetEnabled(front::TControl control, bool enabled) {
    // The bench skin's button, placed in this window, may be missing (a test's window).
    if (QPushButton* button = Button(control)) button->setEnabled(enabled);
}

bool TMainWindow::AskOkCancel(const std::string& text) {
    return ErrorBox(QString::fromStdString(text), true);
}

void TMainWindow::ShowError(const std::string& text) {
    ErrorBox(QString::fromStdString(text), false);
}

bool TMainWindow::AskQuestion(const std::string& text) {
    return QuestionBox(QString::fromStdString(text));
}

void TMainWindow::ShowWarningDialog() {
    if (!Dialog->isVisible()) {
        Dialog->show();
        return;
    }
    Dialog->raise();
    Dialog->activateWindow();
}

void TMainWindow::HideWarningDialog() {
    Dialog->hide();
}

bool TMainWindow::WarningDialogShown() const {
    return Dialog->isVisible();
}

std::optional<std::string> TMainWindow::AskSaveFileName(const std::string& suggested) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path =
        SaveFileDialog(folder + QLatin1Char('/') + QString::fromStdString(suggested));
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

void TMainWindow::ShowChangeLog() {
    TChangeLogWindow window(this);  // loads the change log afresh
    window.exec();
}

void TMainWindow::ProcessEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    DispatchPostedNotifications();
}

void TMainWindow::Beep(unsigned frequencyHz, unsigned durationMs) {
    nalvik::Beep(frequencyHz, durationMs);
}

}  // namespace nalvik
