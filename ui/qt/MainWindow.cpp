#include "ui/qt/MainWindow.h"

#include <algorithm>
#include <span>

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
constexpr int ClientHeight = 299;
constexpr int LogHeight = 65;
constexpr int StatusHeight = 17;

// The two rows between the texts and the log, the first at 158 or under the texts if they reach
// further, each filled from the right edge leftwards with buttons as wide as their captions need
// (at least their own width); a button that no skin put in the window is skipped. The second
// row's line of text takes what its buttons leave.
struct TRowButton {
    const char* Name;
    int Width;
};
struct TRow {
    int Height;
    std::span<const TRowButton> Buttons;
    const char* Line;
};
constexpr int FirstRowTop = 158;
constexpr int RowsRight = 350;
constexpr int RowGap = 4;
constexpr int LineLeft = 8;
constexpr int ButtonPadding = 16;
constexpr TRowButton RowButtons[] = {
    {"ChangeLogButton", 75}, {"SaveLogButton", 105}, {"BenchButton", 105}};
constexpr TRowButton JobsRowButtons[] = {{"JournalButton", 75}};
constexpr TRow Rows[] = {
    {25, RowButtons, nullptr},
    {21, JobsRowButtons, "TodayLabel"},
};

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, QRect place) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    return button;
}

int CaptionWidth(const QPushButton& button) {
    return QFontMetrics(button.font()).horizontalAdvance(button.text());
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
    // Sized to its lines without the empty one after the last line break.
    VersionsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PercentLabel = MakeLabel(this, "PercentLabel", "", {270, 128});
    PercentLabel->setFont(WindowFont(19));

    ChangeLogButton = MakeButton(this, "ChangeLogButton", texts::ChangeLogButton(), {});
    SaveLogButton = MakeButton(this, "SaveLogButton", texts::SaveLogButton(), {});

    Log = new QPlainTextEdit(this);
    Log->setObjectName(QStringLiteral("Log"));
    Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // What the procedures write stays as they wrote it; it can still be selected and copied.
    Log->setReadOnly(true);
    Log->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    BoardsLabel = MakeLabel(this, "BoardsLabel", "", {0, 0});
    PlaceRows();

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

void TMainWindow::PlaceRows() {
    // Under the version text's lines (its last line break adds none) and the percentage.
    QString versions = VersionsLabel->text();
    while (versions.endsWith(u'\n') || versions.endsWith(u'\r')) versions.chop(1);
    VersionsLabel->resize(VersionsLabel->fontMetrics().size(0, versions));
    const int percentBottom = PercentLabel->y() + QFontMetrics(PercentLabel->font()).height();
    int top = std::max(FirstRowTop,
                       std::max(VersionsLabel->geometry().bottom() + 1, percentBottom) + RowGap);
    for (const TRow& row : Rows) {
        int right = RowsRight;
        for (const TRowButton& entry : row.Buttons) {
            auto* button = findChild<QPushButton*>(QLatin1String(entry.Name));
            if (button == nullptr) continue;
            const int width = std::max(entry.Width, CaptionWidth(*button) + ButtonPadding);
            right -= width;
            button->setGeometry(right, top, width, row.Height);
            right -= RowGap;
        }
        if (row.Line != nullptr)
            if (auto* line = findChild<QLabel*>(QLatin1String(row.Line)))
                line->setGeometry(LineLeft, top, right - LineLeft, row.Height);
        top += row.Height + RowGap;
    }
    // The log and the status line are docked to the bottom edge under the rows; a shorter
    // window would lay them over the rows and the texts.
    LogTop = top;
    setMinimumSize(ClientWidth, LogTop + LogHeight + StatusHeight);
    DockToBottom();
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
    // Beside the progress label, however wide its font makes that.
    const int runTimeLeft = std::max(110, ProgressLabel->geometry().right() + 5);
    RunTimeLabel->setGeometry(runTimeLeft, 63, width() - 8 - runTimeLeft, ProgressBar->y() - 63);
    const int logBottom = height() - StatusHeight;
    BoardsLabel->setGeometry(0, logBottom, width(), StatusHeight);
    Log->setGeometry(0, LogTop, width(), std::max(0, logBottom - LogTop));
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
            PlaceRows();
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
