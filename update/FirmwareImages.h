// The main module's firmware, one image for each board of update/Boards.h, compiled into the
// program from the Intel HEX files that the build was given (firmware/vXX.hex, or the CMake
// cache variable NALVIK_IMAGE_VXX; the build checks each file's board code at 0xFFC1).
#pragma once

#include <cstdint>

#include "update/FlashImage.h"

namespace nalvik {

// Two of the images by name, for the tests and tools that hold one board's image; the program
// finds an image by its board code (BoardImage).
extern const TFlashImage ImageV14;  // board code 0x14, "V14"
extern const TFlashImage ImageV17;  // board code 0x17, "V17"

// The image of a board code, or null for a board that has no row in update/Boards.h.
const TFlashImage* BoardImage(int boardCode);

// The byte at a flash address of the image for a board code. Any board code without an image
// (0 before the first identification), and any address beyond 0xFFFF, yields 0.
std::uint8_t ImageByte(int boardCode, std::uint32_t address);

// True when the image carries the stand-in marker that scripts/make-stand-in-images writes at
// an address the programmer never sends.
bool IsStandInImage(const TFlashImage& image);

// True when any compiled-in image is a stand-in: such a program must not program a real module,
// only the simulated one.
bool UsesStandInImages();

// True when a run must be refused: stand-in images go into the simulated module only, unless
// the user insists (a module on a test bench). Both front ends ask this before they program.
bool RefusesToProgram(bool simulated, bool allowTestImages, bool standInImages);

}  // namespace nalvik
