#pragma once

#include <cstdint>

namespace nalvik {

// False for an address that every update of the board writes and verifies; true for the
// module's input/output configuration areas between them, which only a factory-outputs update
// writes, and for every address of a board that this program does not update.
bool IsProtectedAddress(int board, std::uint32_t address);

}  // namespace nalvik
