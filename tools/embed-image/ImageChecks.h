// What embed-image checks in a firmware image read from Intel HEX, beyond its syntax: that it is
// a whole image for the board, since the programmer writes it into a module byte for byte.
#pragma once

#include <string>
#include <vector>

#include "update/IntelHex.h"

namespace nalvik::embed {

struct TImageVerdict {
    std::vector<std::string> Notes;  // for the build's output; the image is still taken
    std::string Refusal;             // empty when the image is taken; else why not
};

// board: a code of update/Boards.h, which the image's information block must carry at 0xFFC1
// with a version that the board's row updates. An image for a board without a row is refused.
TImageVerdict CheckImage(const THexReadResult& hex, unsigned board);

// At most this share of the range that the programmer writes may be given by no record.
inline constexpr double MostUndefinedShare = 0.5;

}  // namespace nalvik::embed
