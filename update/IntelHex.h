// Reads an Intel HEX file into a flash image. A pure function of its text: no files, no state.
#pragma once

#include <string>
#include <string_view>

#include "update/FlashImage.h"

namespace nalvik {

struct THexReadResult {
    TFlashImage Image{};  // bytes that no record covers read 0xFF, like erased flash
    std::string Error;    // empty on success; else "line N: what is wrong"

    bool Ok() const { return Error.empty(); }
};

// Accepts data records (00), one end-of-file record (01) as the last record, extended segment
// addresses (02) and extended linear addresses (04) of 0 only; start addresses (03, 05) are
// checked and ignored. Lines may end in CR LF, hex digits may be lower case, blank lines are
// skipped. Everything else is an error: a bad character, length or checksum, an unknown record
// type, data outside 0x0000 to 0xFFFF or written twice, a record after the end-of-file record,
// or no end-of-file record. The first error ends the reading; Image is then incomplete.
THexReadResult ReadIntelHex(std::string_view text);

}  // namespace nalvik
