// Text between the system's wide-character calls (UTF-16) and the UTF-8 that the programs use.
#pragma once

#include <string>
#include <string_view>

namespace nalvik {

std::string Utf8(const wchar_t* text);
// UTF-8 text as UTF-16, for the system's wide-character calls.
std::wstring Wide(std::string_view text);

}  // namespace nalvik
