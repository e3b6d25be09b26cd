/*
 * Builds the one-line JSON events of a run and works out which pass and address a progress
 * position stands for. ProgramRunPlace and VerifyPlace turn a position into a TProgressPlace,
 * which ProgressEvent writes out with a percentage. Text from outside goes through JsonString,
 * which escapes control characters and replaces bytes that are not UTF-8, so an event stays on one
 * line and is valid UTF-8.
 */
#include "runs/JsonEvents.h"

#include <cstdio>

#include "update/ModuleCommands.h"

namespace nalvik::cli {

TProgressPlace ProgramRunPlace(int position, int maximum) {
    const int half = maximum / 2;
    // The first half of the range is writing, the second verifying the same addresses again: with
    // maximum 200, position 130 is verify at offset 30. Testing position > 0 keeps the start in
    // the write pass when half is 0.
    const bool verify = position >= half && position > 0;
    const int offset = verify ? position - half : position;
    return {verify ? "verify" : "write", module::FirstAddress + static_cast<std::uint32_t>(offset)};
}

TProgressPlace VerifyPlace(int position, int) {
    const auto offset = static_cast<std::uint32_t>(position);
    const std::uint32_t span = module::EndAddress - module::FirstAddress;
    // Offsets up to and including span lie in the main range; later ones continue in the info
    // block, so span + 1 maps to InfoBlockAddress + 1.
    return {"verify", offset <= span ? module::FirstAddress + offset
                                     : module::InfoBlockAddress + offset - span};
}

namespace {

// The length of the well-formed UTF-8 sequence that starts text[at], or 0 when it is not one
// (a stray continuation byte, a cut or overlong sequence, a surrogate, beyond U+10FFFF).
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong forms and F5 upwards would exceed U+10FFFF, so they get
    // length 0, as do stray continuation bytes.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    // The second byte's range where the lead alone does not rule out what is not allowed.
    const unsigned char second = byte(1);
    // For example, ED A0 80 would decode to the surrogate U+D800, and E0 80 80 is an overlong
    // zero.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        const std::size_t length = Utf8SequenceAt(text, at);
        if (length == 0) {
            out += "\\ufffd";  // a byte that is not UTF-8 (a file name's, say) is replaced
            // Moves on by one byte only, so a valid character right after a broken sequence is
            // still kept.
            ++at;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out + "\"";
}

std::string ProgressEvent(const TProgressPlace& place, int position, int maximum) {
    // Rounds to the nearest tenth by computing twice the tenths, adding one and halving: 2 of 3
    // gives 1333, then 667, printed as 66.7. The long long factor keeps the product from
    // overflowing int, and printing integers keeps the decimal point independent of the locale.
    const long long tenths = maximum > 0 ? (2000LL * position / maximum + 1) / 2 : 0;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%lld.%lld", tenths / 10, tenths % 10);
    return "{\"event\":\"progress\",\"pass\":" + JsonString(place.Pass) +
           ",\"address\":" + std::to_string(place.Address) + ",\"percent\":" + percent + "}";
}

std::string TextEvent(const std::string& event, const std::string& text) {
    return "{\"event\":" + JsonString(event) + ",\"text\":" + JsonString(text) + "}";
}

std::string OutcomeEvent(const std::string& outcome) {
    return "{\"event\":\"outcome\",\"outcome\":" + JsonString(outcome) + "}";
}

std::string EndEvent(int exitStatus) {
    return "{\"event\":\"end\",\"exit\":" + std::to_string(exitStatus) + "}";
}

}  // namespace nalvik::cli
