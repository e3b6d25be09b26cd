// The boards of the main module that this program updates, one row each: everything that tells
// one board from another is here. A new board is one row and its image file: the build reads the
// rows' codes (written ".Code = 0x.."), embeds firmware/vXX.hex (or the file that the CMake cache
// variable NALVIK_IMAGE_VXX names) for each, and fails when a row has no image.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace nalvik {

// Flash addresses from First to Last, both included.
struct TFlashRange {
    std::uint32_t First, Last;
};

// The firmware versions that a module must report for this program to update it: one major
// version, and the minor ones from MinorFrom to MinorTo (as the module reports them, in BCD).
struct TVersions {
    std::uint8_t Major, MinorFrom, MinorTo;

    constexpr bool HoldsMinor(std::uint8_t minor) const {
        return minor >= MinorFrom && minor <= MinorTo;
    }
    constexpr bool Holds(std::uint8_t major, std::uint8_t minor) const {
        return major == Major && HoldsMinor(minor);
    }
    constexpr bool operator==(const TVersions&) const = default;
};

struct TBoard {
    std::uint8_t Code;  // what the module reports, and its image holds at 0xFFC1; shown "V%02X"
    TVersions Updates;
    // What every update writes; the rest of 0x1100 to 0xFF7F is the module's input/output
    // configuration, which only a factory-outputs update writes. Boundaries on 64-byte steps, so
    // that a pass meets each gap at its start and crosses it in whole steps.
    std::span<const TFlashRange> AlwaysWritten;
    // Identification counts the board only when the board check (query 33) confirms it.
    bool AsksBoardCheck;
};

// The code and tables around the input/output configuration areas of both boards.
inline constexpr TFlashRange AroundConfigurationAreas[] = {
    {0x1100, 0xF3FF}, {0xF440, 0xF4FF}, {0xF580, 0xF5BF}, {0xF800, 0xF8FF},
    {0xF940, 0xF9FF}, {0xFA40, 0xFAFF}, {0xFB40, 0xFBFF}, {0xFD00, 0xFF7F},
};

inline constexpr TBoard Boards[] = {
    {.Code = 0x14,
     .Updates = {5, 0x23, 0x30},
     .AlwaysWritten = AroundConfigurationAreas,
     .AsksBoardCheck = true},
    {.Code = 0x17,
     .Updates = {5, 0x23, 0x30},
     .AlwaysWritten = AroundConfigurationAreas,
     .AsksBoardCheck = false},
};

// The row of a board code, or null for a board this program does not update (0 among them).
constexpr const TBoard* FindBoard(int code) {
    for (const TBoard& board : Boards)
        if (board.Code == code) return &board;
    return nullptr;
}

// The row of a board whose module reports a version that this program updates, or null.
constexpr const TBoard* UpdatableBoard(int code, std::uint8_t major, std::uint8_t minor) {
    const TBoard* board = FindBoard(code);
    return board && board->Updates.Holds(major, minor) ? board : nullptr;
}

// How a person reads a board code, whether a row has it or not: "V14", "V1A".
std::string BoardName(int code);

}  // namespace nalvik
