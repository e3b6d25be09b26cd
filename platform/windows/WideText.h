// Text from the system's wide-character calls (UTF-16) as the UTF-8 that the programs use.
#pragma once

#include <string>

namespace nalvik {

std::string Utf8(const wchar_t* text);

}  // namespace nalvik
