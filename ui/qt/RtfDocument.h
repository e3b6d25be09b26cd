// Shows documents of the RTF reader (rtf/) in Qt's text views.
#pragma once

#include <QByteArray>

#include "rtf/RtfModel.h"

class QTextDocument;

namespace nalvik {

// Replaces the content of target with the paragraphs and runs of source. Loading is not an
// edit: the target's undo history starts empty afterwards.
void FillTextDocument(QTextDocument& target, const TRtfDocument& source);

// Reads RTF bytes into target. False, with target left empty, when the bytes are not RTF.
bool LoadRtf(QTextDocument& target, const QByteArray& rtf);

}  // namespace nalvik
