#include "link/StatusTexts.h"

#include "texts/Translation.h"

namespace nalvik {

// Indexed by code, in English; the person reads them translated. The table is the adapter
// family's whole list; this program reports only the codes named in StatusTexts.h.
const std::array<const char*, 13> StatusTexts = {
    "%s does not answer the request",
    "error passing data to the network",
    "adapter not found",
    "high level of noise on the network",
    "internal error #1",
    "internal error #2",
    "wrong message format",
    "internal error #4",
    "message too long",
    "\"%s\": access denied",
    "adapter found",
    "network unavailable",
    "network found",
};

std::string FormatStatus(std::uint8_t code, std::string_view argument) {
    if (code >= StatusTexts.size()) return {};
    std::string text(Translate(StatusTexts[code]));
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

}  // namespace nalvik
