#include "cli/Translation.h"

namespace nalvik::cli {

std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    std::string out;
    for (std::size_t at = 0; at < pattern.size();) {
        // "{N}" with N from 1 to the number of arguments; anything else is kept as it stands.
        if (pattern[at] == '{' && at + 2 < pattern.size() && pattern[at + 2] == '}' &&
            pattern[at + 1] >= '1' &&
            static_cast<std::size_t>(pattern[at + 1] - '0') <= arguments.size()) {
            out += arguments.begin()[pattern[at + 1] - '1'];
            at += 3;
        } else {
            out += pattern[at++];
        }
    }
    return out;
}

}  // namespace nalvik::cli
