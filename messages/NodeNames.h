#pragma once

#include <cstdint>
#include <string_view>

namespace nalvik {

// Display name of a bus node in the user's language (UTF-8); the low 5 bits of the address
// select it.
std::string_view NodeNames(std::uint8_t address);

}  // namespace nalvik
