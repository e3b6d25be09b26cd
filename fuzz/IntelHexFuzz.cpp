// The Intel HEX reader on arbitrary text: it never fails on it, names the line of any error,
// and an image that it reads writes out as HEX that reads back to the same image.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/IntelHex.h"

using namespace nalvik;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void AppendRecord(std::string& text, std::uint32_t address, std::uint8_t type,
                  const std::uint8_t* bytes, std::size_t count) {
    char field[16];
    unsigned sum = static_cast<unsigned>(count) + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(field, sizeof field, ":%02X%04X%02X", static_cast<unsigned>(count),
                  static_cast<unsigned>(address), type);
    text += field;
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(field, sizeof field, "%02X", bytes[i]);
        text += field;
        sum += bytes[i];
    }
    std::snprintf(field, sizeof field, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    text += field;
}

// 16 bytes a record; records of erased bytes (0xFF) alone are left out.
std::string WriteHex(const TFlashImage& image) {
    std::string text;
    for (std::uint32_t a = 0; a < FlashSize; a += 16) {
        bool erased = true;
        for (std::uint32_t i = 0; i < 16; ++i) erased = erased && image[a + i] == 0xFF;
        if (!erased) AppendRecord(text, a, 0x00, image.data() + a, 16);
    }
    AppendRecord(text, 0, 0x01, nullptr, 0);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const THexReadResult result = ReadIntelHex(text);
    if (!result.Ok()) {
        Check(result.Error.starts_with("line "));
        return 0;
    }
    const THexReadResult again = ReadIntelHex(WriteHex(result.Image));
    Check(again.Ok() && again.Image == result.Image);
    return 0;
}
