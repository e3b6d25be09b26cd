// Reads an Intel HEX file into a flash image. A pure function of its text: no files, no state.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "update/FlashImage.h"

namespace nalvik {

// Addresses First to Last, both included.
struct TAddressRange {
    std::uint64_t First;
    std::uint64_t Last;
    bool operator==(const TAddressRange&) const = default;
};

struct THexReadResult {
    TFlashImage Image{};                 // bytes that no record covers read 0xFF, like erased flash
    std::bitset<FlashSize> Defined;      // the bytes that a record gave
    std::vector<TAddressRange> Outside;  // data beyond 0xFFFF, set aside, in the file's order
    std::string Error;                   // empty on success; else "line N: what is wrong"

    bool Ok() const { return Error.empty(); }
};

// Accepts data records (00), one end-of-file record (01) as the last record, extended segment
// addresses (02) and extended linear addresses (04); start addresses (03, 05) are checked and
// ignored. Data at addresses beyond 0xFFFF (a microcontroller's configuration words, say) is not
// part of the image: it is set aside and listed in Outside. Lines may end in CR LF, hex digits
// may be lower case, blank lines are skipped. Everything else is an error: a bad character,
// length or checksum, an unknown record type, data written twice, a record after the
// end-of-file record, or no end-of-file record. The first error ends the reading; Image is then
// incomplete.
THexReadResult ReadIntelHex(std::string_view text);

// The bytes from address first on as Intel HEX: data records of 16 bytes (a shorter last one),
// then the end-of-file record; lines end in LF. first + bytes.size() must not pass 0x10000, so
// no extended address record is needed.
std::string WriteIntelHex(std::uint32_t first, const std::vector<std::uint8_t>& bytes);

}  // namespace nalvik
