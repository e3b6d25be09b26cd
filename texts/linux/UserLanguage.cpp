#include <cstdlib>
#include <string_view>

#include "texts/Translation.h"

namespace nalvik {

namespace {

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

TLanguage UserLanguage() {
    // The message locale as the C library settles it: LC_ALL, then LC_MESSAGES, then LANG. Read
    // from the environment, so that a locale not generated on this machine still chooses its
    // texts (they are UTF-8 whatever the locale).
    const char* locale = Variable("LC_ALL");
    if (!locale) locale = Variable("LC_MESSAGES");
    if (!locale) locale = Variable("LANG");
    if (!locale) return TLanguage::English;
    std::string_view name = locale;
    if (name == "C" || name == "POSIX" || name.starts_with("C.")) return TLanguage::English;
    // As gettext does: LANGUAGE's list, where set, comes before the locale's own language.
    if (const char* list = Variable("LANGUAGE")) name = list;
    return name.starts_with("ru") ? TLanguage::Russian : TLanguage::English;
}

}  // namespace nalvik
