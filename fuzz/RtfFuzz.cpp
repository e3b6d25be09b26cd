// The RTF reader on arbitrary bytes: it never fails on them, reads the same bytes the same way
// twice, yields valid UTF-8 only, and its output stays proportional to its input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rtf/RtfReader.h"

using namespace nalvik;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto document = ReadRtf(bytes);
    Check(document == ReadRtf(bytes));
    if (!document) return 0;

    std::size_t output = 0;
    for (const auto& paragraph : document->Paragraphs) {
        output += 1;
        for (const auto& run : paragraph.Runs) {
            Check(IsValidUtf8(run.Text) && IsValidUtf8(run.Font));
            Check(run.PointSize > 0);
            output += 1 + run.Text.size() + run.Font.size();
        }
    }
    // Each input byte gives at most a few output bytes; a font name is at most 64 bytes and is
    // named by a run of at least one character of text.
    Check(output <= 80 * size + 256);
    return 0;
}
