// The command line's own messages in the user's language: English in the source, looked up in
// the translation catalogue "nalvik-flash" (made from cli/po/<language>.po) that the user's
// locale chooses; English where there is none. The log lines are not translated: they are the
// module's own texts.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace nalvik::cli {

// Chooses the catalogue for the user's locale. Call once, early in main.
void ChooseTranslation();

// The translation of english, or english itself.
const char* Translate(const char* english);
// The same for a word whose translation depends on where it stands: the catalogue's entry for
// english in context (msgctxt), so that one short word never takes another place's translation.
const char* Translate(const char* context, const char* english);

// pattern with {1}, {2}, ... replaced by the arguments in order (a translation may move them).
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> arguments);

// english translated, then filled.
inline std::string Tr(const char* english, std::initializer_list<std::string_view> arguments = {}) {
    return Fill(Translate(english), arguments);
}

}  // namespace nalvik::cli
