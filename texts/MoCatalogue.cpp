#include "texts/MoCatalogue.h"

#include <cstdint>
#include <optional>

namespace nalvik {

namespace {

constexpr std::uint32_t Magic = 0x950412DE;

// The little-endian 32-bit word at offset (msgfmt writes the build machine's order, and every
// build machine here is little-endian); nothing beyond the end.
std::optional<std::uint32_t> Word(std::string_view bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << 8 * i;
    return value;
}

// The string that entry index of the table at offset describes (length, then position).
std::optional<std::string_view> Entry(std::string_view bytes, std::uint32_t table,
                                      std::uint32_t index) {
    const std::size_t at = table + std::size_t{8} * index;
    const auto length = Word(bytes, at);
    const auto position = Word(bytes, at + 4);
    if (!length || !position || *position > bytes.size() || bytes.size() - *position < *length)
        return std::nullopt;
    return bytes.substr(*position, *length);
}

}  // namespace

TCatalogue ReadMoCatalogue(std::string_view bytes) {
    if (Word(bytes, 0) != Magic) return {};
    const auto count = Word(bytes, 8);
    const auto originals = Word(bytes, 12);
    const auto translations = Word(bytes, 16);
    if (!count || !originals || !translations) return {};
    TCatalogue catalogue;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto original = Entry(bytes, *originals, i);
        const auto translation = Entry(bytes, *translations, i);
        if (!original || !translation) return {};
        if (!original->empty()) catalogue.emplace(*original, *translation);  // "" is the header
    }
    return catalogue;
}

}  // namespace nalvik
