// Intel HEX records written by the tests, so that a case shows the bytes it is about.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "update/FlashImage.h"

namespace nalvik::test {

// One record with its checksum, as a line.
inline std::string Record(std::uint8_t type, std::uint16_t address,
                          std::vector<std::uint8_t> data) {
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(data.size()),
                                       static_cast<std::uint8_t>(address >> 8),
                                       static_cast<std::uint8_t>(address), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::uint8_t sum = 0;
    for (auto b : bytes) sum += b;
    bytes.push_back(static_cast<std::uint8_t>(0x100 - sum));
    std::string line = ":";
    for (auto b : bytes) {
        static constexpr char Digits[] = "0123456789ABCDEF";
        line += Digits[b >> 4];
        line += Digits[b & 0xF];
    }
    return line + "\n";
}

inline const std::string EndOfFile = ":00000001FF\n";

// The image as data records of 16 bytes, those whose address keep() refuses left out, without
// the end-of-file record (so that a test can add records after them).
inline std::string DataRecords(const TFlashImage& image,
                               const std::function<bool(std::uint32_t)>& keep) {
    std::string text;
    for (std::uint32_t a = 0; a < FlashSize; a += 16)
        if (keep(a))
            text += Record(0x00, static_cast<std::uint16_t>(a),
                           std::vector<std::uint8_t>(image.begin() + a, image.begin() + a + 16));
    return text;
}

}  // namespace nalvik::test
