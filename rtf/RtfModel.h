// The rich text that the RTF reader gives: paragraphs of runs, each run a stretch of text in one
// character format.
#pragma once

#include <string>
#include <vector>

namespace nalvik {

struct TRtfRun {
    std::string Text;  // UTF-8; '\t' is a tab, '\n' a line break inside the paragraph
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    std::string Font;  // family name from the font table; empty: the viewer's default font
    double PointSize = 12;

    bool operator==(const TRtfRun&) const = default;
};

enum class RtfAlignment { Left, Right, Center, Justify };

struct TRtfParagraph {
    std::vector<TRtfRun> Runs;
    RtfAlignment Alignment = RtfAlignment::Left;
    int LeftIndentTwips = 0;       // 1440 twips to the inch
    int FirstLineIndentTwips = 0;  // from the left indent; negative for a hanging first line

    bool operator==(const TRtfParagraph&) const = default;
};

struct TRtfDocument {
    std::vector<TRtfParagraph> Paragraphs;

    bool operator==(const TRtfDocument&) const = default;
};

}  // namespace nalvik
