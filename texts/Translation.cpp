#include "texts/Translation.h"

#include "texts/MoCatalogue.h"

// The Russian catalogue, compiled into the program (texts/CMakeLists.txt): no file to find, the
// same on both systems, wherever the program or a test runs from.
extern const unsigned char RussianCatalogue[];
extern const unsigned long RussianCatalogueSize;

namespace nalvik {

namespace {

const TCatalogue& Russian() {
    static const TCatalogue catalogue = ReadMoCatalogue(
        std::string_view(reinterpret_cast<const char*>(RussianCatalogue), RussianCatalogueSize));
    return catalogue;
}

const TCatalogue* Chosen = nullptr;  // none: English

const char* Find(std::string_view key, const char* english) {
    if (!Chosen) return english;
    const auto found = Chosen->find(key);
    return found == Chosen->end() ? english : found->second.c_str();
}

}  // namespace

void ChooseLanguage(TLanguage language) {
    Chosen = language == TLanguage::Russian ? &Russian() : nullptr;
}

const char* Translate(const char* english) {
    return Find(english, english);
}

const char* Translate(const char* context, const char* english) {
    // The catalogue keys an entry with a context as the context, EOT, and the text.
    return Find(std::string(context) + '\x04' + english, english);
}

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

}  // namespace nalvik
