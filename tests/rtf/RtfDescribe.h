// A compact text form of a read document, so that a test states a whole expected document in
// one string: runs as "[flags]text" (b, i, u; "@Font" when a font is named; ":size" when the
// size is not 12 pt), paragraphs joined by '|'.
#pragma once

#include <sstream>
#include <string>

#include "rtf/RtfModel.h"

namespace nalvik::test {

inline std::string Describe(const TRtfDocument& document) {
    std::ostringstream out;
    bool firstParagraph = true;
    for (const TRtfParagraph& paragraph : document.Paragraphs) {
        if (!firstParagraph) out << '|';
        firstParagraph = false;
        for (const TRtfRun& run : paragraph.Runs) {
            out << '[' << (run.Bold ? "b" : "") << (run.Italic ? "i" : "")
                << (run.Underline ? "u" : "");
            if (!run.Font.empty()) out << '@' << run.Font;
            if (run.PointSize != 12) out << ':' << run.PointSize;
            out << ']' << run.Text;
        }
    }
    return out.str();
}

inline std::string ParagraphText(const TRtfParagraph& paragraph) {
    std::string text;
    for (const TRtfRun& run : paragraph.Runs) text += run.Text;
    return text;
}

}  // namespace nalvik::test
