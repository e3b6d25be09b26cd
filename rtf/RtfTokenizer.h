// Splits RTF bytes into its tokens: group braces, control words with their optional numeric
// parameter, control symbols, hexadecimal byte escapes and plain text bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nalvik {

struct TRtfToken {
    enum class Kind { End, GroupStart, GroupEnd, ControlWord, ControlSymbol, HexByte, Text };

    Kind Type = Kind::End;
    std::string_view Word;       // ControlWord: its letters, a view into the input
    bool HasParameter = false;   // ControlWord
    std::int32_t Parameter = 0;  // ControlWord; saturated to the 32-bit range
    unsigned char Byte = 0;      // ControlSymbol: the symbol; HexByte and Text: the byte
};

class TRtfTokenizer {
public:
    explicit TRtfTokenizer(std::string_view input) : Input(input) {}

    // The next token; End once the input is used up. A malformed \' escape yields nothing.
    TRtfToken Next();

    // Passes over binary data (after \binN) without reading it as tokens.
    void SkipBytes(std::size_t count);

private:
    TRtfToken ReadControl();

    std::string_view Input;
    std::size_t Pos = 0;
};

}  // namespace nalvik
