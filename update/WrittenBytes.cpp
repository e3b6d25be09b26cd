/*
 * Replays the write pass's address walk over the image alone, so the result depends only on the
 * board and the factory outputs choice.
 */
#include "update/WrittenBytes.h"

#include "update/Boards.h"
#include "update/FirmwareImages.h"
#include "update/ModuleCommands.h"
#include "update/ProtectedRanges.h"

namespace nalvik {

using namespace module;

std::vector<std::uint8_t> BytesARunWrites(int boardCode, bool factoryOutputs) {
    if (!FindBoard(boardCode)) return {};
    std::vector<std::uint8_t> bytes;
    // The write pass's steps: a protected range is crossed in whole steps of its own.
    for (std::uint32_t address = FirstAddress; address < EndAddress;) {
        // Only the block's first address is tested, so a range beginning inside a block would
        // still have its first bytes listed.
        if (!factoryOutputs && IsProtectedAddress(boardCode, address)) {
            address += ProtectedStep;
            continue;
        }
        for (std::uint32_t i = 0; i < BlockSize; ++i)
            bytes.push_back(ImageByte(boardCode, address + i));
        address += BlockSize;
    }
    bytes.push_back(0x00);
    // Starts at 1 because the 0x00 above takes the place of the image's byte 0.
    for (std::uint32_t i = 1; i < BlockSize; ++i)
        bytes.push_back(ImageByte(boardCode, InfoBlockAddress + i));
    return bytes;
}

}  // namespace nalvik
