// The bytes that a complete programming run writes into the module, as a job record hashes them
// and a workshop can compute them again from the image file alone.
#pragma once

#include <cstdint>
#include <vector>

namespace nalvik {

// In address order: the 8 bytes of each block of the write pass, from 0x1100 up to 0xFF80 in
// steps of 8, the protected ranges left out unless factory outputs are written; then the
// information block at 0xFFC0 as the commit writes it (0x00, the update marker cleared, then the
// image's bytes 0xFFC1 to 0xFFC7). The start marker's byte is not among them: the commit
// overwrites it. Empty for a board without an image.
std::vector<std::uint8_t> BytesARunWrites(int boardCode, bool factoryOutputs);

}  // namespace nalvik
