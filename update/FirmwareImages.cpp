#include "update/FirmwareImages.h"

#include <algorithm>
#include <string_view>

#include "update/Boards.h"

namespace nalvik {

namespace {

// Written by scripts/make-stand-in-images; keep the two in step.
constexpr std::uint32_t StandInMarkerAddress = 0xFF80;
// Its 44 characters fill 0xFF80 to 0xFFAB, above the last written address, 0xFF7F, and below the
// board code at 0xFFC1.
constexpr std::string_view StandInMarker = "NALVIK STAND-IN IMAGE: NOT FOR A REAL MODULE";

}  // namespace

std::uint8_t ImageByte(int boardCode, std::uint32_t address) {
    const TFlashImage* image = BoardImage(boardCode);
    return image && address < FlashSize ? (*image)[address] : 0;
}

bool IsStandInImage(const TFlashImage& image) {
    return std::equal(StandInMarker.begin(), StandInMarker.end(),
                      image.begin() + StandInMarkerAddress, [](char expected, std::uint8_t actual) {
                          return static_cast<std::uint8_t>(expected) == actual;
                      });
}

bool UsesStandInImages() {
    return std::any_of(std::begin(Boards), std::end(Boards),
                       [](const TBoard& board) { return IsStandInImage(*BoardImage(board.Code)); });
}

bool RefusesToProgram(bool simulated, bool allowTestImages, bool standInImages) {
    return standInImages && !simulated && !allowTestImages;
}

}  // namespace nalvik
