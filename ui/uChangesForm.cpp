#include "ui/uChangesForm.h"

#include <QFont>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/ProgramResource.h"
#include "ui/RtfDocument.h"

namespace nalvik {

TChangesForm::TChangesForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Изменения"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1);

    resize(635, 300);
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().topLeft());

    FormCreate();
}

void TChangesForm::FormCreate() {
    // The resource is released when `stream` goes out of scope, whether loading worked or not.
    const std::optional<QByteArray> stream = OpenProgramResource(u"Changes");
    if (!stream) {
        qWarning(
            "The change log is not built into this program (resource \"Changes\" is "
            "missing); rebuild the program from a complete source tree.");
        return;
    }
    if (!LoadRtf(*RichEdit1->document(), *stream)) {
        qWarning(
            "The change log built into this program is not an RTF document; rebuild the "
            "program with a valid ui/resources/changes.rtf.");
    }
    // The loading moved the view's cursor to the end; the reader starts at the heading.
    RichEdit1->moveCursor(QTextCursor::Start);
}

}  // namespace nalvik
