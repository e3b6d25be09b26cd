// The whole 64 KiB program memory of the main module's microcontroller, indexed by flash address.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nalvik {

constexpr std::size_t FlashSize = 0x10000;

using TFlashImage = std::array<std::uint8_t, FlashSize>;

}  // namespace nalvik
