#include "update/FirmwareImages.h"

#include <algorithm>
#include <string_view>

namespace nalvik {

namespace {

// Written by scripts/make-stand-in-images; keep the two in step.
constexpr std::uint32_t StandInMarkerAddress = 0xFF80;
constexpr std::string_view StandInMarker = "NALVIK STAND-IN IMAGE: NOT FOR A REAL MODULE";

}  // namespace

std::uint8_t ImageByte(int boardCode, std::uint32_t address) {
    if (address >= FlashSize) return 0;
    switch (boardCode) {
        case 0x14:
            return ImageV14[address];
        case 0x17:
            return ImageV17[address];
        default:
            return 0;
    }
}

bool IsStandInImage(const TFlashImage& image) {
    return std::equal(StandInMarker.begin(), StandInMarker.end(),
                      image.begin() + StandInMarkerAddress, [](char expected, std::uint8_t actual) {
                          return static_cast<std::uint8_t>(expected) == actual;
                      });
}

bool UsesStandInImages() {
    return IsStandInImage(ImageV14) || IsStandInImage(ImageV17);
}

bool RefusesToProgram(bool simulated, bool allowTestImages, bool standInImages) {
    return standInImages && !simulated && !allowTestImages;
}

}  // namespace nalvik
