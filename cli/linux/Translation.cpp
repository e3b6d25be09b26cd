#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/Translation.h"

namespace nalvik::cli {

namespace {
constexpr const char* Domain = "nalvik-flash";
}

void ChooseTranslation() {
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    // Beside the program: PREFIX/bin/nalvik-flash reads PREFIX/share/locale, installed or in the
    // build tree alike.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    const std::filesystem::path folder = program.parent_path().parent_path() / "share" / "locale";
    bindtextdomain(Domain, folder.c_str());
    bind_textdomain_codeset(Domain, "UTF-8");
}

const char* Translate(const char* english) {
    return dgettext(Domain, english);
}

const char* Translate(const char* context, const char* english) {
    // The catalogue keys an entry with a context as the context, EOT, and the text.
    const std::string key = std::string(context) + '\x04' + english;
    const char* found = dgettext(Domain, key.c_str());
    return found == key.c_str() ? english : found;
}

}  // namespace nalvik::cli
