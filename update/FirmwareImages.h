// The main module's firmware for both board revisions, compiled into the program from the Intel
// HEX files that the build was given (CMake cache variables NALVIK_IMAGE_V14 and
// NALVIK_IMAGE_V17; the build checks each file's board code at 0xFFC1).
#pragma once

#include <cstdint>

#include "update/FlashImage.h"

namespace nalvik {

extern const TFlashImage ImageV14;  // board code 0x14, "V14"
extern const TFlashImage ImageV17;  // board code 0x17, "V17"

// The byte at a flash address of the image for a board code: 0x14 reads ImageV14, 0x17 reads
// ImageV17. Any other board code (0 before the first identification), and any address beyond
// 0xFFFF, yields 0.
std::uint8_t ImageByte(int boardCode, std::uint32_t address);

// True when the image carries the stand-in marker that scripts/make-stand-in-images writes at
// an address the programmer never sends.
bool IsStandInImage(const TFlashImage& image);

// True when either compiled-in image is a stand-in: such a program must not program a real
// module, only the simulated one.
bool UsesStandInImages();

// True when a run must be refused: stand-in images go into the simulated module only, unless
// the user insists (a module on a test bench). Both front ends ask this before they program.
bool RefusesToProgram(bool simulated, bool allowTestImages, bool standInImages);

}  // namespace nalvik
