/*
 * Looks the address up in the board's AlwaysWritten ranges, both ends included; whatever is not
 * listed there is protected.
 */
#include "update/ProtectedRanges.h"

#include "update/Boards.h"

namespace nalvik {

bool IsProtectedAddress(int board, std::uint32_t address) {
    const TBoard* row = FindBoard(board);
    if (!row) return true;
    for (const TFlashRange& r : row->AlwaysWritten)
        if (address >= r.First && address <= r.Last) return false;
    return true;
}

}  // namespace nalvik
