#pragma once

#include <cstdint>

namespace nalvik {

// False for an address that every update writes and verifies; true for the module's
// input/output configuration areas between them, which only a factory-outputs update writes.
bool IsProtectedAddress(std::uint32_t address);

}  // namespace nalvik
