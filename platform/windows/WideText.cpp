/*
 * Converts in two passes: the first call only measures, the second fills a string of that size.
 */
#include "platform/windows/WideText.h"

#include <windows.h>

namespace nalvik {

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating zero, so "ab" gives 3, an empty text 1 and a failure 0.
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(size - 1));  // without the terminating zero
    return out;
}

std::wstring Wide(std::string_view text) {
    // The system call treats a length of 0 as an error, so empty text returns before it.
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), size);
    return out;
}

}  // namespace nalvik
