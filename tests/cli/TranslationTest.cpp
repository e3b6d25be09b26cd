// The command line's translation: the catalogue reader of the system without gettext against the
// C library's gettext on the real catalogue, and the filling of a translated text.
#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <fstream>

#include "cli/MoCatalogue.h"
#include "cli/Translation.h"

using namespace nalvik::cli;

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
    std::ifstream in(NALVIK_FLASH_CATALOGUE, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const TCatalogue catalogue = ReadMoCatalogue(bytes);
    ASSERT_GT(catalogue.size(), 30u);
    EXPECT_EQ(catalogue.at("programming not started"), "программирование не начато");

    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr) << "scripts/setup makes the locale";
    bindtextdomain("nalvik-flash", NALVIK_LOCALE_DIR);
    bind_textdomain_codeset("nalvik-flash", "UTF-8");
    for (const auto& [english, russian] : catalogue) {
        EXPECT_EQ(dgettext("nalvik-flash", english.c_str()), russian) << english;
    }
    std::setlocale(LC_ALL, "C");

    // Every catalogue cut short of its last string is refused whole, without reading beyond its
    // end (the file ends with that string and its terminating zero).
    for (std::size_t size = 0; size + 1 < bytes.size(); size += 7)
        EXPECT_TRUE(ReadMoCatalogue(std::string_view(bytes).substr(0, size)).empty()) << size;
}
