#pragma once

#include <string>

namespace nalvik {

// Appends one code point as UTF-8. Surrogates and values beyond U+10FFFF, which UTF-8 cannot
// carry, become U+FFFD.
void AppendUtf8(std::string& text, char32_t codePoint);

}  // namespace nalvik
