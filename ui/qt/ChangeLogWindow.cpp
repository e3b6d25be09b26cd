#include "ui/qt/ChangeLogWindow.h"

#include <algorithm>

#include <QFont>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "front/WindowTexts.h"
#include "ui/qt/ProgramResource.h"
#include "ui/qt/RtfDocument.h"

namespace nalvik {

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
    if (!LoadRtf(*View->document(), *stream)) {
        qWarning(
            "The change log built into this program is not an RTF document; rebuild the "
            "program with a valid ui/resources/changes.rtf.");
    }
    // The loading moved the view's cursor to the end; the reader starts at the heading.
    View->moveCursor(QTextCursor::Start);
}

}  // namespace nalvik
