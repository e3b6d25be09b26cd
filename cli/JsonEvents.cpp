/*
 * Builds the JSON objects that report a run's progress, texts and end. ProgramRunPlace and
 * VerifyPlace turn a progress position into a pass and a module address, which ProgressEvent
 * prints with a percentage. No line break is added to the returned text.
 */
#include "cli/JsonEvents.h"

#include <cstdio>

#include "update/ModuleCommands.h"

namespace nalvik::cli {

// The first half of the range is the write, the second the verify over the same addresses: of 200,
// position 150 is verify at offset 50. Position 0 stays "write" even when half is 0.
TProgressPlace ProgramRunPlace(int position, int maximum) {
    const int half = maximum / 2;
    const bool verify = position >= half && position > 0;
    const int offset = verify ? position - half : position;
    return {verify ? "verify" : "write", module::FirstAddress + static_cast<std::uint32_t>(offset)};
}

TProgressPlace VerifyPlace(int position, int) {
    const auto offset = static_cast<std::uint32_t>(position);
    const std::uint32_t span = module::EndAddress - module::FirstAddress;
    // Positions past the main span continue in the information block: span + 3 gives
    // InfoBlockAddress + 3.
    return {"verify", offset <= span ? module::FirstAddress + offset
                                     : module::InfoBlockAddress + offset - span};
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Unsigned, so that UTF-8 bytes of 0x80 and above are not negative and taken for control
        // characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string ProgressEvent(const TProgressPlace& place, int position, int maximum) {
    // Rounded to the nearest tenth in integers: 1 of 3 gives 666, then 667 / 2 = 333, printed as
    // 33.3. The point stays a point in every locale.
    const long long tenths = maximum > 0 ? (2000LL * position / maximum + 1) / 2 : 0;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%lld.%lld", tenths / 10, tenths % 10);
    return "{\"event\":\"progress\",\"pass\":" + JsonString(place.Pass) +
           ",\"address\":" + std::to_string(place.Address) + ",\"percent\":" + percent + "}";
}

std::string TextEvent(const std::string& event, const std::string& text) {
    return "{\"event\":" + JsonString(event) + ",\"text\":" + JsonString(text) + "}";
}

std::string EndEvent(int exitStatus) {
    return "{\"event\":\"end\",\"exit\":" + std::to_string(exitStatus) + "}";
}

}  // namespace nalvik::cli
