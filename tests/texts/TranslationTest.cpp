// The texts' translation: the catalogue reader against the C library's gettext on the real
// catalogue, the language a locale chooses, and the filling of a translated text.
#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <fstream>

#include "texts/MoCatalogue.h"
#include "texts/Translation.h"

using namespace nalvik;

TEST(Translation, FillPutsEachArgumentWhereTheTextSays) {
    const struct {
        const char* Pattern;
        std::string Filled;
    } cases[] = {
        {"{1}-{2} differs", "1A08-1A0F differs"},
        {"{2} после {1}", "1A0F после 1A08"},
        {"{1} twice {1}", "1A08 twice 1A08"},
        {"{3} and {0} and {x} stay", "{3} and {0} and {x} stay"},
        {"cut {", "cut {"},
        {"{1", "{1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fill(c.Pattern, {"1A08", "1A0F"}), c.Filled) << c.Pattern;
}

TEST(Translation, TheCatalogueReaderAgreesWithGettext) {
    std::ifstream in(NALVIK_CATALOGUE, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const TCatalogue catalogue = ReadMoCatalogue(bytes);
    ASSERT_GT(catalogue.size(), 30u);
    EXPECT_EQ(catalogue.at("programming not started"), "программирование не начато");

    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr) << "scripts/setup makes the locale";
    bindtextdomain("nalvik", NALVIK_LOCALE_DIR);
    bind_textdomain_codeset("nalvik", "UTF-8");
    ChooseLanguage(TLanguage::Russian);
    for (const auto& [english, russian] : catalogue) {
        EXPECT_EQ(dgettext("nalvik", english.c_str()), russian) << english;
        // Entries with a context are looked up through Translate's second form.
        if (english.find('\x04') == std::string::npos) {
            EXPECT_EQ(Translate(english.c_str()), russian) << english;
        }
    }
    ChooseLanguage(TLanguage::English);
    EXPECT_STREQ(Translate("programming not started"), "programming not started");
    std::setlocale(LC_ALL, "C");

    // Every catalogue cut short of its last string is refused whole, without reading beyond its
    // end (the file ends with that string and its terminating zero).
    for (std::size_t size = 0; size + 1 < bytes.size(); size += 7)
        EXPECT_TRUE(ReadMoCatalogue(std::string_view(bytes).substr(0, size)).empty()) << size;
}

TEST(Translation, TheLocaleChoosesTheLanguage) {
    const struct {
        const char* All;
        const char* Messages;
        const char* Lang;
        const char* Language;
        TLanguage Chosen;
    } cases[] = {
        {"", "", "ru_RU.UTF-8", "", TLanguage::Russian},
        {"", "ru_RU.UTF-8", "en_GB.UTF-8", "", TLanguage::Russian},
        {"C.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", "", TLanguage::English},
        {"", "", "", "", TLanguage::English},
        {"", "", "de_DE.UTF-8", "ru", TLanguage::Russian},
        {"", "", "ru_RU.UTF-8", "en:ru", TLanguage::English},
        // The C locale ignores LANGUAGE, as gettext does.
        {"", "", "C", "ru", TLanguage::English},
    };
    const auto set = [](const char* name, const char* value) {
        if (*value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const auto& c : cases) {
        set("LC_ALL", c.All);
        set("LC_MESSAGES", c.Messages);
        set("LANG", c.Lang);
        set("LANGUAGE", c.Language);
        EXPECT_EQ(UserLanguage(), c.Chosen)
            << c.All << "|" << c.Messages << "|" << c.Lang << "|" << c.Language;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) unsetenv(name);
}
