/*
 * Picks Russian or English from the Windows user interface language, comparing only its primary
 * part, whatever the sublanguage.
 */
#include <windows.h>

#include "texts/Translation.h"

namespace nalvik {

TLanguage UserLanguage() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN ? TLanguage::Russian
                                                                     : TLanguage::English;
}

}  // namespace nalvik
