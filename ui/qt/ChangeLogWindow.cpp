#include "ui/qt/ChangeLogWindow.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "front/WindowTexts.h"
#include "ui/qt/ProgramResource.h"

namespace nalvik {

namespace {

// What Qt's Markdown reader leaves out of the layout that the Windows window's document has: the
// title and the line under it centred, an empty line above each section and around the warning,
// and code lines indented (360 twips). line: the height of a line of text.
QTextBlockFormat LaidOutAsOnWindows(const QTextBlockFormat& block, int line) {
    QTextBlockFormat format;
    const int heading = block.headingLevel();
    if (heading == 1 || heading == 2) format.setAlignment(Qt::AlignHCenter);
    if (heading == 3 || heading == 4) format.setTopMargin(line);
    if (block.intProperty(QTextFormat::BlockQuoteLevel) > 0) {
        format.setTopMargin(line);
        format.setBottomMargin(line);
    }
    if (block.hasProperty(QTextFormat::BlockCodeLanguage)) format.setLeftMargin(24);
    return format;
}

}  // namespace

TChangeLogWindow::TChangeLogWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(front::texts::ChangeLogCaption()));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    View = new QTextEdit(this);
    View->setObjectName(QStringLiteral("View"));
    View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(View);

    resize(635, 300);
    // Centred on the window that opened it, inside the screen's free area.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        QRect place = rect();
        place.moveCenter(parent ? parent->geometry().center() : area.center());
        move(std::clamp(place.left(), area.left(), std::max(area.left(), area.right() - width())),
             std::clamp(place.top(), area.top(), std::max(area.top(), area.bottom() - height())));
    }

    LoadChangeLog();
}

void TChangeLogWindow::LoadChangeLog() {
    // The resource is released when `stream` goes out of scope, whether loading worked or not.
    const std::optional<QByteArray> stream = OpenProgramResource(u"Changes");
    if (!stream) {
        qWarning(
            "The change log is not built into this program (resource \"Changes\" is "
            "missing); rebuild the program from a complete source tree.");
        return;
    }
    // CommonMark alone, as the change log's script reads it for the Windows document: no tables,
    // links made of bare addresses or HTML. Loading is not an edit: no undo history.
    QTextDocument& document = *View->document();
    document.setUndoRedoEnabled(false);
    document.setMarkdown(QString::fromUtf8(*stream),
                         QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectCommonMark |
                                                         QTextDocument::MarkdownNoHTML));
    const int line = QFontMetrics(font()).lineSpacing();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        QTextCursor(block).mergeBlockFormat(LaidOutAsOnWindows(block.blockFormat(), line));
    document.setUndoRedoEnabled(true);
    // The loading moved the view's cursor to the end; the reader starts at the heading.
    View->moveCursor(QTextCursor::Start);
}

}  // namespace nalvik
