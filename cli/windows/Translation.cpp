#include <windows.h>

#include <string>
#include <string_view>

#include "cli/MoCatalogue.h"
#include "cli/Translation.h"

// The Russian catalogue, compiled into the program: this system's C library has no gettext.
extern const unsigned char RussianCatalogue[];
extern const unsigned long RussianCatalogueSize;

namespace nalvik::cli {

namespace {
TCatalogue Catalogue;  // filled once, before any message is translated
}

void ChooseTranslation() {
    if (PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_RUSSIAN) return;
    Catalogue = ReadMoCatalogue(
        std::string_view(reinterpret_cast<const char*>(RussianCatalogue), RussianCatalogueSize));
}

const char* Translate(const char* english) {
    const auto found = Catalogue.find(std::string_view(english));
    return found == Catalogue.end() ? english : found->second.c_str();
}

const char* Translate(const char* context, const char* english) {
    // The catalogue keys an entry with a context as the context, EOT, and the text.
    const auto found = Catalogue.find(std::string(context) + '\x04' + english);
    return found == Catalogue.end() ? english : found->second.c_str();
}

}  // namespace nalvik::cli
