#include "rtf/RtfReader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "rtf/CodePage.h"
#include "rtf/RtfTokenizer.h"
#include "rtf/Utf8.h"

namespace nalvik {

namespace {

// Counts nested groups without the base state: the 257th open group and those inside it are passed
// over, which bounds the memory that a run of opening braces can take.
constexpr std::size_t MaxGroupDepth = 256;
constexpr std::size_t MaxFontNameBytes = 64;  // real face names hold at most 31
// RTF gives sizes in half points, so 24 is 12 points.
constexpr int DefaultHalfPoints = 24;
constexpr unsigned DefaultCodePage = 1252;
constexpr char32_t Replacement = 0xFFFD;

// Words with the same effect share one action: \par, \page, \row and \sect all end a paragraph.
enum class Action {
    Paragraph,
    ResetParagraph,
    ResetCharacter,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    FontSize,
    Font,
    FontTable,
    FontCharset,
    FontCodePage,
    DocumentCodePage,
    Ansi,
    DefaultFont,
    Unicode,
    UnicodeSkip,
    Binary,
    Character,
    AlignLeft,
    AlignRight,
    AlignCenter,
    AlignJustify,
    LeftIndent,
    FirstLineIndent,
    SkipDestination,
};

// A word stands here without its backslash. \cell gives a tab and \row ends the paragraph, so a
// table row reads as one paragraph with tabs after its cells.
struct TKeyword {
    std::string_view Word;
    Action Kind;
    char32_t Char = 0;  // Action::Character: the character it stands for
};

// Sorted by word, for a binary search.
constexpr std::array Keywords = std::to_array<TKeyword>({
    {"annotation", Action::SkipDestination},
    {"ansi", Action::Ansi},
    {"ansicpg", Action::DocumentCodePage},
    {"atnauthor", Action::SkipDestination},
    {"atnid", Action::SkipDestination},
    {"author", Action::SkipDestination},
    {"b", Action::Bold},
    {"bin", Action::Binary},
    {"bkmkend", Action::SkipDestination},
    {"bkmkstart", Action::SkipDestination},
    {"bullet", Action::Character, 0x2022},
    {"cell", Action::Character, U'\t'},
    {"colortbl", Action::SkipDestination},
    {"comment", Action::SkipDestination},
    {"cpg", Action::FontCodePage},
    {"datastore", Action::SkipDestination},
    {"deff", Action::DefaultFont},
    {"emdash", Action::Character, 0x2014},
    {"emspace", Action::Character, 0x2003},
    {"endash", Action::Character, 0x2013},
    {"enspace", Action::Character, 0x2002},
    {"f", Action::Font},
    {"fcharset", Action::FontCharset},
    {"fi", Action::FirstLineIndent},
    {"filetbl", Action::SkipDestination},
    {"fldinst", Action::SkipDestination},
    {"fonttbl", Action::FontTable},
    {"footer", Action::SkipDestination},
    {"footerf", Action::SkipDestination},
    {"footerl", Action::SkipDestination},
    {"footerr", Action::SkipDestination},
    {"footnote", Action::SkipDestination},
    {"fs", Action::FontSize},
    {"header", Action::SkipDestination},
    {"headerf", Action::SkipDestination},
    {"headerl", Action::SkipDestination},
    {"headerr", Action::SkipDestination},
    {"i", Action::Italic},
    {"info", Action::SkipDestination},
    {"ldblquote", Action::Character, 0x201C},
    {"li", Action::LeftIndent},
    {"line", Action::Character, U'\n'},
    {"listoverridetable", Action::SkipDestination},
    {"listtable", Action::SkipDestination},
    {"lquote", Action::Character, 0x2018},
    {"nonshppict", Action::SkipDestination},
    {"object", Action::SkipDestination},
    {"operator", Action::SkipDestination},
    {"page", Action::Paragraph},
    {"par", Action::Paragraph},
    {"pard", Action::ResetParagraph},
    {"pict", Action::SkipDestination},
    {"plain", Action::ResetCharacter},
    {"printim", Action::SkipDestination},
    {"private", Action::SkipDestination},
    {"qc", Action::AlignCenter},
    {"qj", Action::AlignJustify},
    {"ql", Action::AlignLeft},
    {"qr", Action::AlignRight},
    {"rdblquote", Action::Character, 0x201D},
    {"revtbl", Action::SkipDestination},
    {"row", Action::Paragraph},
    {"rquote", Action::Character, 0x2019},
    {"rsidtbl", Action::SkipDestination},
    {"sect", Action::Paragraph},
    {"stylesheet", Action::SkipDestination},
    {"tab", Action::Character, U'\t'},
    {"template", Action::SkipDestination},
    {"title", Action::SkipDestination},
    {"u", Action::Unicode},
    {"uc", Action::UnicodeSkip},
    {"ul", Action::Underline},
    {"uld", Action::Underline},
    {"uldash", Action::Underline},
    {"uldb", Action::Underline},
    {"ulnone", Action::UnderlineNone},
    {"ulth", Action::Underline},
    {"ulw", Action::Underline},
    {"ulwave", Action::Underline},
    {"xe", Action::SkipDestination},
});

// A word out of order would make the binary search miss entries without any sign of it, so the
// build stops instead.
static_assert(std::is_sorted(Keywords.begin(), Keywords.end(),
                             [](const TKeyword& a, const TKeyword& b) { return a.Word < b.Word; }));

// lower_bound finds the first entry not below the word, which may be a different one: "bo" lands
// on "bullet", and the comparison turns that into null.
const TKeyword* FindKeyword(std::string_view word) {
    const auto it = std::lower_bound(
        Keywords.begin(), Keywords.end(), word,
        [](const TKeyword& keyword, std::string_view w) { return keyword.Word < w; });
    return it != Keywords.end() && it->Word == word ? &*it : nullptr;
}

// Nested groups inherit it with the rest of the state, so a group inside a skipped one is skipped
// too.
enum class Destination { Text, FontTable, Skipped };

// These defaults are also what \plain goes back to.
struct TCharFormat {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int Font = -1;  // -1: the document's default font
    int HalfPoints = DefaultHalfPoints;
};

// Indents are in twips, and these defaults are what \pard goes back to.
struct TParagraphFormat {
    RtfAlignment Alignment = RtfAlignment::Left;
    int LeftIndent = 0;
    int FirstLineIndent = 0;
};

// What a group saves on '{' and restores on '}'.
struct TGroupState {
    TCharFormat Char;
    TParagraphFormat Paragraph;
    int UnicodeSkip = 1;  // bytes of fallback that follow each \uN
    Destination Dest = Destination::Text;
};

struct TFontEntry {
    std::string Name;
    unsigned CodePage = 0;  // 0: the document's
};

// The code page that a font's \fcharsetN implies; 0 where the document's applies.
unsigned CharsetCodePage(int charset) {
    switch (charset) {
        case 0:
            // Charset 0 names 1252 outright, even in a document of another code page, whereas a
            // returned 0 leaves the choice to the document.
            return 1252;
        case 204:
            return 1251;
        default:
            return 0;
    }
}

void TrimBlanks(std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    // The tail goes first, while the index in first still fits: "  Arial " is cut after index 6
    // and then loses its two leading blanks.
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
}

// Good for one document: Read moves the result out, and nothing sets the fields back.
class TRtfReader {
public:
    explicit TRtfReader(std::string_view input) : Tokens(input) {}

    TRtfDocument Read();

private:
    // The reference dies when a group is pushed or popped, so it must be fetched again after
    // GroupStart or GroupEnd.
    TGroupState& State() { return Groups.back(); }

    void GroupStart();
    void GroupEnd();
    void ControlWord(const TRtfToken& token);
    void ControlSymbol(unsigned char symbol);
    void Byte(unsigned char byte);
    void UnicodeChar(std::int32_t parameter);
    void Char(char32_t c);
    void EndParagraph();
    void FinishFontEntry();
    unsigned CurrentCodePage() const;
    int FontNumber() const;

    TRtfTokenizer Tokens;
    // Never empty: the base entry stays below the document's own group, and reading stops once
    // only the base is left.
    std::vector<TGroupState> Groups{TGroupState{}};  // the last one is in force
    std::size_t DepthBeyondLimit = 0;  // groups opened past MaxGroupDepth, all passed over
    int FallbackToSkip = 0;            // of the last \uN, still to be dropped
    char32_t HighSurrogate = 0;        // first half of a pair given by two \uN
    bool Finished = false;

    unsigned DocumentCodePage = DefaultCodePage;
    // Kept as a number and looked up on use, because \deff may come before the font table.
    int DefaultFontNumber = 0;
    std::map<int, TFontEntry> Fonts;
    // True from \fN until the entry is stored. Text in the font table outside an entry is dropped.
    bool ReadingFontEntry = false;
    int FontEntryNumber = 0;
    TFontEntry FontEntry;

    TRtfDocument Document;
    // Collects runs until EndParagraph, which gives it its alignment and indents.
    TRtfParagraph Paragraph;
};

// The order of the checks matters: binary data first, as it may hold braces, then groups, and only
// then what is skipped or dropped as fallback.
TRtfDocument TRtfReader::Read() {
    while (!Finished) {
        const TRtfToken token = Tokens.Next();
        if (token.Type == TRtfToken::Kind::End) break;
        if (token.Type == TRtfToken::Kind::ControlWord && token.Word == "bin") {
            // Binary data may hold any byte, braces too: pass over it wherever it is.
            if (token.HasParameter && token.Parameter > 0) Tokens.SkipBytes(token.Parameter);
            continue;
        }
        // Braces are followed inside skipped groups as well, or the end of the skipped group could
        // not be told from that of an inner one.
        if (token.Type == TRtfToken::Kind::GroupStart) {
            GroupStart();
            continue;
        }
        if (token.Type == TRtfToken::Kind::GroupEnd) {
            GroupEnd();
            continue;
        }
        if (DepthBeyondLimit > 0 || State().Dest == Destination::Skipped) continue;
        if (FallbackToSkip > 0) {
            // The fallback of \uN counts every token as one byte, a control word too.
            --FallbackToSkip;
            continue;
        }
        switch (token.Type) {
            case TRtfToken::Kind::ControlWord:
                ControlWord(token);
                break;
            case TRtfToken::Kind::ControlSymbol:
                ControlSymbol(token.Byte);
                break;
            case TRtfToken::Kind::HexByte:
            case TRtfToken::Kind::Text:
                Byte(token.Byte);
                break;
            default:
                break;
        }
    }
    // The input ended after the first half of a surrogate pair, which cannot stand alone.
    if (HighSurrogate != 0) Char(Replacement);
    // Text after the last \par still makes a paragraph, while a document that ends with \par gets
    // no extra empty one.
    if (!Paragraph.Runs.empty()) EndParagraph();
    return std::move(Document);
}

void TRtfReader::GroupStart() {
    FallbackToSkip = 0;
    if (DepthBeyondLimit > 0 || Groups.size() > MaxGroupDepth) {
        ++DepthBeyondLimit;
        return;
    }
    Groups.push_back(State());
}

void TRtfReader::GroupEnd() {
    FallbackToSkip = 0;
    // Closing braces first pay off the groups that were never pushed, which keeps the stack in
    // step with the input.
    if (DepthBeyondLimit > 0) {
        --DepthBeyondLimit;
        return;
    }
    // An entry may end with its group and no semicolon. It must be stored before the pop, while
    // the state still says font table.
    if (State().Dest == Destination::FontTable) FinishFontEntry();
    Groups.pop_back();
    // The document is the first group: what follows its end is not part of it.
    if (Groups.size() == 1) Finished = true;
}

void TRtfReader::ControlWord(const TRtfToken& token) {
    const TKeyword* keyword = FindKeyword(token.Word);
    if (keyword == nullptr) return;
    const std::int32_t n = token.Parameter;
    // \b and \b1 switch bold on, \b0 switches it off; italic and underline work alike.
    const bool on = !token.HasParameter || n != 0;
    TGroupState& state = State();

    // What acts the same in the font table and in the text.
    switch (keyword->Kind) {
        case Action::Unicode:
            UnicodeChar(n);
            return;
        case Action::UnicodeSkip:
            state.UnicodeSkip = std::max(0, n);
            return;
        // Only the current group changes, so its closing brace brings back the destination outside
        // it.
        case Action::SkipDestination:
            state.Dest = Destination::Skipped;
            return;
        default:
            break;
    }

    if (state.Dest == Destination::FontTable) {
        switch (keyword->Kind) {
            case Action::Font:
                // A new \fN also closes an entry that had no semicolon.
                FinishFontEntry();
                ReadingFontEntry = true;
                FontEntryNumber = n;
                FontEntry = {};
                break;
            case Action::FontCharset:
                // Fills the code page only while it is unset, and \cpg overwrites it, so a
                // positive \cpgN wins whichever of the two comes first.
                if (FontEntry.CodePage == 0) FontEntry.CodePage = CharsetCodePage(n);
                break;
            case Action::FontCodePage:
                FontEntry.CodePage = n > 0 ? static_cast<unsigned>(n) : 0;
                break;
            default:
                break;
        }
        return;
    }

    switch (keyword->Kind) {
        case Action::Paragraph:
            EndParagraph();
            break;
        case Action::ResetParagraph:
            // Character formatting stays as it is; only \plain resets that.
            state.Paragraph = {};
            break;
        case Action::ResetCharacter:
            state.Char = {};
            break;
        case Action::Bold:
            state.Char.Bold = on;
            break;
        case Action::Italic:
            state.Char.Italic = on;
            break;
        case Action::Underline:
            state.Char.Underline = on;
            break;
        case Action::UnderlineNone:
            state.Char.Underline = false;
            break;
        case Action::FontSize:
            // \fs21 is 10.5 points, and 3276 caps the size at 1638 points. A bare \fs goes back to
            // 12 points, while zero or a negative number changes nothing.
            if (n > 0)
                state.Char.HalfPoints = std::min(n, 3276);
            else if (!token.HasParameter)
                state.Char.HalfPoints = DefaultHalfPoints;
            break;
        case Action::Font:
            if (token.HasParameter) state.Char.Font = n;
            break;
        case Action::FontTable:
            state.Dest = Destination::FontTable;
            break;
        case Action::DocumentCodePage:
            if (n > 0) DocumentCodePage = static_cast<unsigned>(n);
            break;
        case Action::Ansi:
            // The later word wins: \ansi\ansicpg1251 ends with 1251, the reverse order with 1252.
            DocumentCodePage = DefaultCodePage;
            break;
        case Action::DefaultFont:
            DefaultFontNumber = n;
            break;
        case Action::Character:
            Char(keyword->Char);
            break;
        case Action::AlignLeft:
            state.Paragraph.Alignment = RtfAlignment::Left;
            break;
        case Action::AlignRight:
            state.Paragraph.Alignment = RtfAlignment::Right;
            break;
        case Action::AlignCenter:
            state.Paragraph.Alignment = RtfAlignment::Center;
            break;
        case Action::AlignJustify:
            state.Paragraph.Alignment = RtfAlignment::Justify;
            break;
        case Action::LeftIndent:
            state.Paragraph.LeftIndent = n;
            break;
        case Action::FirstLineIndent:
            state.Paragraph.FirstLineIndent = n;
            break;
        // Named one by one instead of under a default, so that a compiler can warn when a new
        // action is not handled. Read has already dealt with \bin.
        case Action::Unicode:
        case Action::UnicodeSkip:
        case Action::SkipDestination:  // handled above
        case Action::FontCharset:
        case Action::FontCodePage:
        case Action::Binary:
            break;
    }
}

void TRtfReader::ControlSymbol(unsigned char symbol) {
    switch (symbol) {
        case '\\':
        case '{':
        case '}':
            Char(symbol);
            break;
        // \~ is a space and \_ a hyphen at which the line must not break.
        case '~':
            Char(0x00A0);
            break;
        case '_':
            Char(0x2011);
            break;
        // A backslash before a line end means \par. With CR LF only the CR belongs to the symbol,
        // and Byte drops the LF, so one paragraph ends and not two.
        case '\r':
        case '\n':
            if (State().Dest == Destination::Text) EndParagraph();
            break;
        case '*':
            // An optional destination: none of them is shown here.
            State().Dest = Destination::Skipped;
            break;
        default:
            break;  // \- (optional hyphen), \: and the unknown ones show nothing
    }
}

void TRtfReader::Byte(unsigned char byte) {
    if (byte == '\t') {
        Char(U'\t');
        return;
    }
    if (byte < 0x20) return;  // line ends and other control bytes are not text
    // A semicolon ends a font's entry in the table; in the text it is an ordinary character.
    if (State().Dest == Destination::FontTable && byte == ';') {
        FinishFontEntry();
        return;
    }
    // The code page is looked up for each byte, since the font may have changed: 0xC0 is a
    // Cyrillic letter in 1251 and a Latin one in 1252.
    Char(DecodeCodePageByte(CurrentCodePage(), byte));
}

void TRtfReader::UnicodeChar(std::int32_t parameter) {
    // The parameter is a signed 16-bit number: negative values stand for 32768..65535.
    const char32_t c =
        parameter < 0 ? static_cast<char32_t>(parameter + 65536) : static_cast<char32_t>(parameter);
    if (parameter < -32768 || parameter > 65535) {
        Char(Replacement);
    } else if (c >= 0xDC00 && c <= 0xDFFF && HighSurrogate != 0) {
        const char32_t pair = 0x10000 + ((HighSurrogate - 0xD800) << 10) + (c - 0xDC00);
        HighSurrogate = 0;
        Char(pair);
    } else if (c >= 0xD800 && c <= 0xDBFF) {
        // Two first halves in a row: the earlier one becomes U+FFFD and the new one waits for its
        // second.
        if (HighSurrogate != 0) Char(Replacement);
        HighSurrogate = c;
    } else {
        Char(c);
    }
    FallbackToSkip = State().UnicodeSkip;
}

void TRtfReader::Char(char32_t c) {
    if (c != Replacement && HighSurrogate != 0 && (c < 0xDC00 || c > 0xDFFF)) {
        // Cleared before the nested call, which then writes U+FFFD ahead of c.
        HighSurrogate = 0;
        Char(Replacement);  // a first half without its second
    }
    if (c == 0) return;
    TGroupState& state = State();
    if (state.Dest == Destination::FontTable) {
        // The length is tested before the character is added, so a name may end a few bytes over
        // the limit but never in the middle of a character.
        if (ReadingFontEntry && FontEntry.Name.size() < MaxFontNameBytes)
            AppendUtf8(FontEntry.Name, c);
        return;
    }
    // Read drops the tokens of skipped groups itself; this covers its last call, when the input
    // ends inside such a group.
    if (state.Dest != Destination::Text) return;

    static const std::string noFont;
    // A number missing from the font table leaves the family name empty. The pointer avoids
    // copying the name for each character.
    const std::string* font = &noFont;
    if (const auto entry = Fonts.find(FontNumber()); entry != Fonts.end())
        font = &entry->second.Name;
    const TCharFormat& format = state.Char;
    const double pointSize = format.HalfPoints / 2.0;

    auto& runs = Paragraph.Runs;
    // A run starts only when a character arrives with another format, so format changes without
    // text between them leave no empty runs. Sizes are multiples of one half, which a double holds
    // exactly, so comparing them is exact.
    if (runs.empty() || runs.back().Bold != format.Bold || runs.back().Italic != format.Italic ||
        runs.back().Underline != format.Underline || runs.back().Font != *font ||
        runs.back().PointSize != pointSize) {
        TRtfRun& run = runs.emplace_back();
        run.Bold = format.Bold;
        run.Italic = format.Italic;
        run.Underline = format.Underline;
        run.Font = *font;
        run.PointSize = pointSize;
    }
    AppendUtf8(runs.back().Text, c);
}

// The format in force at the end counts for the whole paragraph: a \qc in mid-text centers all of
// it. A paragraph without runs is kept, as a blank line.
void TRtfReader::EndParagraph() {
    const TParagraphFormat& format = State().Paragraph;
    Paragraph.Alignment = format.Alignment;
    Paragraph.LeftIndentTwips = format.LeftIndent;
    Paragraph.FirstLineIndentTwips = format.FirstLineIndent;
    Document.Paragraphs.push_back(std::move(Paragraph));
    // Moving leaves the old object in no promised state, so the next paragraph starts from a new
    // one.
    Paragraph = {};
}

// A semicolon, the next \fN and the end of the group all lead here; the flag lets the first store
// the entry and makes the others do nothing. A number given twice keeps the later entry.
void TRtfReader::FinishFontEntry() {
    if (!ReadingFontEntry) return;
    ReadingFontEntry = false;
    TrimBlanks(FontEntry.Name);
    Fonts[FontEntryNumber] = std::move(FontEntry);
    FontEntry = {};
}

// The code page of 8-bit text: the current font's where its charset names one, else the
// document's. In the font table, the entry's own.
unsigned TRtfReader::CurrentCodePage() const {
    if (Groups.back().Dest == Destination::FontTable)
        return FontEntry.CodePage != 0 ? FontEntry.CodePage : DocumentCodePage;
    // Fonts that are unknown or name no code page fall through to the document's.
    if (const auto font = Fonts.find(FontNumber());
        font != Fonts.end() && font->second.CodePage != 0)
        return font->second.CodePage;
    return DocumentCodePage;
}

// The font table number of the font in force.
int TRtfReader::FontNumber() const {
    // -1 stands for no \f yet, and a negative number given in the text is treated the same way.
    const int font = Groups.back().Char.Font;
    return font < 0 ? DefaultFontNumber : font;
}

}  // namespace

// Nothing is returned only when the signature is missing; the version digit after it is not
// checked.
std::optional<TRtfDocument> ReadRtf(std::string_view bytes) {
    const auto start = bytes.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || bytes.substr(start, 5) != "{\\rtf") return std::nullopt;
    // The leading blanks are cut off so that the first token opens the document's group, whose end
    // GroupEnd takes for the end of the document.
    return TRtfReader(bytes.substr(start)).Read();
}

}  // namespace nalvik
