/*
 * Builds the fixed-size warning dialog and passes what the user does in it to the window logic.
 * The constructor makes the controls and calls Arrange(), which SetPlan() and SetWarning() call
 * again because a new text changes the sizes the layout is worked out from. Until Attach() has
 * been called the buttons do nothing and reject() merely hides the dialog. Afterwards OK, Cancel
 * and reject() only report to the logic, and nothing here hides the dialog.
 */
#include "ui/qt/WarningDialog.h"

#include <algorithm>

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
    setWindowTitle(QString::fromUtf8(texts::WarningCaption()));
    setFont(WindowFont(16));
    QPalette background = palette();
    background.setColor(QPalette::Window, Cream);
    setPalette(background);
    setAutoFillBackground(true);

    AttentionLabel = new QLabel(QString::fromUtf8(texts::Attention()), this);
    // A bold copy of the dialog's own font, so setFont() above has to come first.
    QFont bold = font();
    bold.setBold(true);
    AttentionLabel->setFont(bold);
    PlanLabel = new QLabel(this);
    WarningLabel = new QLabel(this);
    OutputsNote = new QLabel(QString::fromUtf8(texts::FactoryOutputsNote()), this);
    OutputsNote->setFont(WindowFont(11));

    // Created before the box: both are children of the dialog, and later siblings are stacked
    // higher, so the frame does not cover the box.
    OutputsFrame = new QFrame(this);
    OutputsFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);

    // First in the tab order: it has the focus when the dialog opens.
    FactoryOutputsBox = new QCheckBox(QString::fromUtf8(texts::FactoryOutputsBox()), this);
    // Without tracking, Qt sends mouse moves only while a button is held, and eventFilter() would
    // miss plain hovering.
    FactoryOutputsBox->setMouseTracking(true);
    FactoryOutputsBox->installEventFilter(this);

    OkButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                               QStringLiteral("OK"), this);
    // Enter accepts the warning even while the focus is on the box.
    OkButton->setDefault(true);
    CancelButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                   QString::fromUtf8(texts::CancelButton()), this);
    Arrange();

    // Needs the size that Arrange() has just fixed, since rect() supplies the half-width and
    // half-height.
    if (const QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
}

// To be called once: a second call would add a second set of connections, and each click would be
// reported twice. The handlers keep a reference to the logic, so it must exist whenever a control
// can signal.
void TWarningDialog::Attach(front::TWindowLogic& logic) {
    Logic = &logic;
    connect(OkButton, &QPushButton::clicked, this,
            [this, &logic] { logic.WarningAccepted(FactoryOutputsBox->isChecked()); });
    connect(CancelButton, &QPushButton::clicked, this, [&logic] { logic.WarningCancelled(); });
    connect(FactoryOutputsBox, &QCheckBox::toggled, this,
            [&logic](bool ticked) { logic.FactoryOutputsTicked(ticked); });
}

void TWarningDialog::SetPlan(const QString& text) {
    PlanLabel->setText(text);
    Arrange();
}

void TWarningDialog::SetWarning(const QString& text) {
    WarningLabel->setText(text);
    Arrange();
}

void TWarningDialog::Arrange() {
    // Places at 96 dpi, the least each control gets: a text that needs more (a wider font)
    // widens its control and the dialog, so that no text is cut.
    for (QLabel* label : {AttentionLabel, PlanLabel, WarningLabel, OutputsNote})
        label->adjustSize();
    // The sizes below stack from top to bottom. With a 20 px attention label, no plan, a 40 px
    // warning and a 14 px note, the warning starts at 15, the note at 57, the frame at 75 and the
    // buttons, under a 41 px frame, at 122.
    const QSize attention = AttentionLabel->size();
    // An empty plan counts as no size at all, so the warning moves up to 15 instead of leaving a
    // gap.
    const QSize plan = PlanLabel->text().isEmpty() ? QSize(0, 0) : PlanLabel->size();
    const QSize warning = WarningLabel->size();
    const QSize note = OutputsNote->size();
    const QSize box = FactoryOutputsBox->sizeHint();
    const int column = std::max(136, 32 + attention.width() + 8);
    const int warningTop = 15 + (plan.height() > 0 ? plan.height() + 2 : 0);
    const int noteTop = std::max(15 + attention.height(), warningTop + warning.height()) + 2;
    const int frameTop = std::max(53, noteTop + note.height() + 4);
    const QSize boxSize(std::max(337, box.width()), std::max(25, box.height()));
    // The 32 extra pixels leave 16 on each side of the box, which is why it is placed at 48 in a
    // frame that starts at 32.
    const QSize frame(std::max(448, boxSize.width() + 32), std::max(41, boxSize.height() + 16));
    const int buttonTop = frameTop + frame.height() + 6;
    const int buttonHeight = std::max(33, OkButton->sizeHint().height());
    const int okWidth = std::max(73, OkButton->sizeHint().width());
    const int cancelWidth = std::max(97, CancelButton->sizeHint().width());

    AttentionLabel->move(32, 15);
    PlanLabel->move(column, 15);
    WarningLabel->move(column, warningTop);
    OutputsNote->move(column, noteTop);
    OutputsFrame->setGeometry(32, frameTop, frame.width(), frame.height());
    FactoryOutputsBox->setGeometry(48, frameTop + (frame.height() - boxSize.height()) / 2,
                                   boxSize.width(), boxSize.height());
    OkButton->setGeometry(128, buttonTop, okWidth, buttonHeight);
    CancelButton->setGeometry(320, buttonTop, cancelWidth, buttonHeight);
    // The widest row decides: with the least sizes the frame needs 64 + 448 = 512, so 514 holds.
    setFixedSize(std::max({514, column + plan.width() + 32, column + warning.width() + 32,
                           column + note.width() + 32, 64 + frame.width(), 320 + cancelWidth + 32}),
                 std::max(141, buttonTop + buttonHeight + 8));
}

// QDialog::reject() is not called: once attached, the dialog stays open until the logic has it
// hidden.
void TWarningDialog::reject() {
    if (Logic)
        Logic->WarningCancelled();
    else
        hide();
}

bool TWarningDialog::eventFilter(QObject* watched, QEvent* event) {
    // The hint appears once the pointer has moved over the box.
    if (watched == FactoryOutputsBox && event->type() == QEvent::MouseMove)
        FactoryOutputsBox->setToolTip(QString::fromUtf8(texts::FactoryOutputsHint()));
    // The move is passed on rather than consumed, so the box still reacts to the pointer.
    return QDialog::eventFilter(watched, event);
}

}  // namespace nalvik
