/*
 * Turns RTF bytes into tokens, one per call, with a single cursor, Pos, that only moves forward.
 * Next handles braces and plain bytes itself and hands what follows a backslash to ReadControl,
 * whose End token means a malformed or cut escape; Next then loops, so its own End comes only once
 * the input is used up. SkipBytes moves the same cursor, so it has to be called before the next
 * token is read.
 */
#include "rtf/RtfTokenizer.h"

#include <algorithm>
#include <limits>

namespace nalvik {

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

TRtfToken Token(TRtfToken::Kind type, unsigned char byte = 0) {
    TRtfToken token;
    token.Type = type;
    token.Byte = byte;
    return token;
}

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

TRtfToken TRtfTokenizer::Next() {
    while (Pos < Input.size()) {
        const char c = Input[Pos++];
        switch (c) {
            case '{':
                return Token(TRtfToken::Kind::GroupStart);
            case '}':
                return Token(TRtfToken::Kind::GroupEnd);
            case '\\': {
                const TRtfToken token = ReadControl();
                if (token.Type != TRtfToken::Kind::End) return token;
                break;  // a malformed escape: go on with what follows it
            }
            default:
                return Token(TRtfToken::Kind::Text, static_cast<unsigned char>(c));
        }
    }
    return {};
}

void TRtfTokenizer::SkipBytes(std::size_t count) {
    // Pos never exceeds Input.size(), so the subtraction cannot wrap, and a count beyond the end
    // stops at the end.
    Pos += std::min(count, Input.size() - Pos);
}

// Reads what follows a backslash; End when nothing usable follows it.
TRtfToken TRtfTokenizer::ReadControl() {
    if (Pos >= Input.size()) return {};
    const char first = Input[Pos];
    if (!IsLetter(first)) {
        ++Pos;
        if (first != '\'')
            return Token(TRtfToken::Kind::ControlSymbol, static_cast<unsigned char>(first));
        if (Pos + 2 > Input.size()) return {};
        const int high = HexValue(Input[Pos]);
        const int low = HexValue(Input[Pos + 1]);
        // Only the quote has been passed by now, so in \'4g the 4 and the g come out as text.
        if (high < 0 || low < 0) return {};
        Pos += 2;
        return Token(TRtfToken::Kind::HexByte, static_cast<unsigned char>(high * 16 + low));
    }

    TRtfToken token = Token(TRtfToken::Kind::ControlWord);
    const std::size_t start = Pos;
    while (Pos < Input.size() && IsLetter(Input[Pos])) ++Pos;
    token.Word = Input.substr(start, Pos - start);

    // A minus belongs to the word only when a digit follows: \li-720 gives -720, while in \par- it
    // stays behind as text.
    const bool negative = Pos + 1 < Input.size() && Input[Pos] == '-' && IsDigit(Input[Pos + 1]);
    if (negative) ++Pos;
    if (Pos < Input.size() && IsDigit(Input[Pos])) {
        constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
        std::int64_t value = 0;
        while (Pos < Input.size() && IsDigit(Input[Pos])) {
            // Capping at 2147483648 on each digit keeps the 64-bit product from overflowing and
            // still lets -2147483648 through; without a minus the clamp below lowers it to
            // 2147483647.
            value = std::min(limit + 1, value * 10 + (Input[Pos++] - '0'));
        }
        if (negative) value = -value;
        token.HasParameter = true;
        token.Parameter = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), limit));
    }
    if (Pos < Input.size() && Input[Pos] == ' ') ++Pos;  // the delimiting blank belongs to the word
    return token;
}

}  // namespace nalvik
