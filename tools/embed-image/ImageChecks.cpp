/*
 * Judges a parsed firmware image against one board. CheckImage first notes data outside program
 * memory, then looks up the board's row, compares the information block with it and last measures
 * how much of the written range no record gives. The first check that fails sets Refusal and
 * returns at once, keeping the notes gathered so far; the helpers only build text or compare
 * bytes.
 */
#include "tools/embed-image/ImageChecks.h"

#include <cstdio>

#include "update/Boards.h"
#include "update/ModuleCommands.h"

namespace nalvik::embed {

namespace {

using namespace module;

constexpr std::uint32_t InfoBlockSize = 8;
constexpr std::size_t OutsideRangesNamed = 4;

// digits is a minimum width filled with zeros: Hex(5, 2) gives 05, while Hex(0x300000, 4) keeps
// all six digits. The buffer has room for the 16 digits of a 64-bit value.
std::string Hex(std::uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

// "0x300000 to 0x30000D (14 bytes)"
std::string RangeText(const TAddressRange& range) {
    return "0x" + Hex(range.First, 4) + " to 0x" + Hex(range.Last, 4) + " (" +
           std::to_string(range.Last - range.First + 1) + " bytes)";
}

// Names the first four ranges and counts the rest: six ranges end with "and 2 more ranges".
std::string OutsideNote(const std::vector<TAddressRange>& outside) {
    std::string ranges;
    for (std::size_t i = 0; i < outside.size() && i < OutsideRangesNamed; ++i)
        ranges += (i == 0 ? "" : ", ") + RangeText(outside[i]);
    if (outside.size() > OutsideRangesNamed)
        ranges += " and " + std::to_string(outside.size() - OutsideRangesNamed) + " more ranges";
    return "data beyond the 64 KiB of program memory is left out of the image (configuration "
           "words and the like, which the programmer never writes): " +
           ranges;
}

// The information block as hex bytes, "--" for a byte that no record gives.
std::string InfoBlockText(const THexReadResult& hex) {
    std::string text;
    for (std::uint32_t a = InfoBlockAddress; a < InfoBlockAddress + InfoBlockSize; ++a)
        text += (text.empty() ? "" : " ") + (hex.Defined[a] ? Hex(hex.Image[a], 2) : "--");
    return text;
}

// All eight bytes must come from records, though only the first four are compared: zero, the
// board's code, then the major and minor version.
bool InfoBlockFits(const THexReadResult& hex, const TBoard& board) {
    for (std::uint32_t a = InfoBlockAddress; a < InfoBlockAddress + InfoBlockSize; ++a)
        if (!hex.Defined[a]) return false;
    const auto* block = &hex.Image[InfoBlockAddress];
    return block[0] == 0x00 && block[1] == board.Code && board.Updates.Holds(block[2], block[3]);
}

}  // namespace

TImageVerdict CheckImage(const THexReadResult& hex, unsigned board) {
    TImageVerdict verdict;
    if (!hex.Outside.empty()) verdict.Notes.push_back(OutsideNote(hex.Outside));

    const TBoard* row = FindBoard(static_cast<int>(board));
    // Without a row there is no version range to compare, so this return must come before row is
    // dereferenced.
    if (!row) {
        verdict.Refusal = "board V" + Hex(board, 2) +
                          " has no row in update/Boards.h, the table of the boards that the "
                          "programmer updates";
        return verdict;
    }
    if (!InfoBlockFits(hex, *row)) {
        const TVersions& versions = row->Updates;
        verdict.Refusal = "the information block at 0xFFC0 reads " + InfoBlockText(hex) +
                          "; an image for board V" + Hex(board, 2) + " holds 00 " + Hex(board, 2) +
                          " " + Hex(versions.Major, 2) + ", then a minor version " + "from " +
                          Hex(versions.MinorFrom, 2) + " to " + Hex(versions.MinorTo, 2);
        return verdict;
    }

    std::size_t undefined = 0;
    for (std::uint32_t a = FirstAddress; a < EndAddress; ++a) undefined += !hex.Defined[a];
    if (undefined == 0) return verdict;
    const std::size_t written = EndAddress - FirstAddress;
    // The percentage is a whole-number division that rounds down: 1 byte of 1000 shows as 0%.
    const std::string share = std::to_string(undefined) + " of the " + std::to_string(written) +
                              " bytes from 0x" + Hex(FirstAddress, 4) + " to 0x" +
                              Hex(EndAddress - 1, 4) + ", which the programmer writes, are given " +
                              "by no record (" + std::to_string(100 * undefined / written) + "%)";
    // Exactly half undefined still passes with a note; one byte more refuses the image.
    if (undefined > MostUndefinedShare * written)
        verdict.Refusal = share + ": this is not a whole firmware image";
    else
        verdict.Notes.push_back(share + "; they are written as FF, like erased flash");
    return verdict;
}

}  // namespace nalvik::embed
