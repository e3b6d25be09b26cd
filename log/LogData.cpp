/*
 * Counts and cuts UTF-8 text by characters, taking each byte that is not a continuation byte as
 * the start of one.
 */
#include "log/LogData.h"

namespace nalvik {

namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string_view Utf8Prefix(std::string_view text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsContinuationByte(text[i])) continue;
        // Cutting only when one more character begins keeps the last one whole: "aéb" with
        // maxChars 2 gives the 3 bytes of "aé".
        if (chars == maxChars) return text.substr(0, i);
        ++chars;
    }
    return text;
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t chars = 0;
    for (char c : text) chars += IsContinuationByte(c) ? 0 : 1;
    return chars;
}

void TLogData::SetText(std::string_view text) {
    Text = Utf8Prefix(text, MaxLogTextChars);
}

}  // namespace nalvik
