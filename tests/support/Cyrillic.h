// Whether a text a person reads has a letter of the Cyrillic alphabet (U+0400-U+04FF) in it: the
// tests of an English locale look for any Russian left.
#pragma once

#include <string>

namespace nalvik::test {

inline bool HasCyrillic(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if ((text[i] == '\xD0' || text[i] == '\xD1') && (text[i + 1] & 0xC0) == 0x80) return true;
    return false;
}

}  // namespace nalvik::test
