/*
 * Turns the RTF reader's paragraphs and runs into blocks and formatted text of a QTextDocument.
 * LoadRtf parses the bytes and hands the result to FillTextDocument, which writes it through one
 * cursor from top to bottom. Each paragraph sets up its block first, and its runs are then
 * inserted into that block with their own character formats. Lengths arrive in twips and are
 * divided down to pixels.
 */
#include "ui/qt/RtfDocument.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <string_view>

#include "rtf/RtfReader.h"

namespace nalvik {

namespace {

constexpr double TwipsPerPixel = 15;  // 1440 twips or 96 pixels to the inch

QTextBlockFormat BlockFormat(const TRtfParagraph& paragraph) {
    QTextBlockFormat format;
    switch (paragraph.Alignment) {
        case RtfAlignment::Left:
            format.setAlignment(Qt::AlignLeft);
            break;
        case RtfAlignment::Right:
            format.setAlignment(Qt::AlignRight);
            break;
        case RtfAlignment::Center:
            format.setAlignment(Qt::AlignHCenter);
            break;
        case RtfAlignment::Justify:
            format.setAlignment(Qt::AlignJustify);
            break;
    }
    // The divisor is a double, so fractions of a pixel are kept. A left indent of 720 twips with a
    // first line of -360 gives a margin of 48, a text indent of -24 and a tab at 48.
    format.setLeftMargin(paragraph.LeftIndentTwips / TwipsPerPixel);
    format.setTextIndent(paragraph.FirstLineIndentTwips / TwipsPerPixel);
    // A hanging first line, as in a numbered list, tabs to the left indent, where the lines
    // after it begin.
    if (paragraph.FirstLineIndentTwips < 0)
        format.setTabPositions(
            {QTextOption::Tab(paragraph.LeftIndentTwips / TwipsPerPixel, QTextOption::LeftTab)});
    return format;
}

QTextCharFormat CharFormat(const TRtfRun& run) {
    QTextCharFormat format;
    format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.Italic);
    format.setFontUnderline(run.Underline);
    format.setFontPointSize(run.PointSize);
    // Without a font name the family stays unset and the document's default font applies.
    if (!run.Font.empty()) format.setFontFamilies({QString::fromStdString(run.Font)});
    return format;
}

}  // namespace

void FillTextDocument(QTextDocument& target, const TRtfDocument& source) {
    // Switching undo off drops the history and keeps the inserts below out of it. The former
    // setting is put back at the end, so a document that had undo off keeps it off.
    const bool undo = target.isUndoRedoEnabled();
    target.setUndoRedoEnabled(false);
    target.clear();
    QTextCursor cursor(&target);
    // A cleared document still holds one empty block. The first paragraph takes that one over;
    // inserting a block for it as well would leave a blank line at the top.
    bool first = true;
    for (const TRtfParagraph& paragraph : source.Paragraphs) {
        if (first)
            cursor.setBlockFormat(BlockFormat(paragraph));
        else
            cursor.insertBlock(BlockFormat(paragraph));
        first = false;
        for (const TRtfRun& run : paragraph.Runs) {
            // A line break inside a paragraph is Qt's line separator; '\n' would start a block.
            QString text = QString::fromStdString(run.Text);
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            cursor.insertText(text, CharFormat(run));
        }
    }
    target.setUndoRedoEnabled(undo);
}

bool LoadRtf(QTextDocument& target, const QByteArray& rtf) {
    const std::optional<TRtfDocument> document =
        ReadRtf(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())));
    // A failed read is passed on as an empty document, so the old content goes too.
    FillTextDocument(target, document.value_or(TRtfDocument{}));
    return document.has_value();
}

}  // namespace nalvik
