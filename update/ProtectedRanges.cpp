#include "update/ProtectedRanges.h"

#include <array>

namespace nalvik {

namespace {

struct Range {
    std::uint32_t First, Last;
};

// Always written. Every boundary is a multiple of 64, so a pass meets each gap at its start and
// crosses it in whole 64-byte steps.
constexpr std::array<Range, 8> AlwaysWritten = {{
    {0x1100, 0xF3FF},
    {0xF440, 0xF4FF},
    {0xF580, 0xF5BF},
    {0xF800, 0xF8FF},
    {0xF940, 0xF9FF},
    {0xFA40, 0xFAFF},
    {0xFB40, 0xFBFF},
    {0xFD00, 0xFF7F},
}};

}  // namespace

bool IsProtectedAddress(std::uint32_t address) {
    for (const Range& r : AlwaysWritten)
        if (address >= r.First && address <= r.Last) return false;
    return true;
}

}  // namespace nalvik
