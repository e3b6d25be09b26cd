// The codes of the two boards by name, for tests that choose one.
#pragma once

#include <cstdint>

namespace nalvik::module {

inline constexpr std::uint8_t BoardV14 = 0x14;
inline constexpr std::uint8_t BoardV17 = 0x17;

}  // namespace nalvik::module
