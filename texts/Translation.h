// Every text a person reads, in the person's language: English in the source, looked up in the
// catalogue of the chosen language (made from texts/po/<language>.po and compiled into the
// program); English where the catalogue has no entry. The command line, the windows and the
// update procedures all speak through here, so that one run never mixes two languages.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace nalvik {

enum class TLanguage { English, Russian };

// The language of the user's locale: the message locale's language (LANGUAGE's first entry
// where the locale is not C) on Linux, the user interface's language on Windows.
TLanguage UserLanguage();

// Chooses the catalogue. Call before any thread that shows texts starts (tests choose the
// language they check).
void ChooseLanguage(TLanguage language);
// The user's language chosen; called once, early in each program's main.
inline void ChooseTranslation() {
    ChooseLanguage(UserLanguage());
}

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

}  // namespace nalvik
