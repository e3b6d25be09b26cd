/*
 * Turns a board code into its shown name.
 */
#include "update/Boards.h"

#include <cstdio>

namespace nalvik {

std::string BoardName(int code) {
    char name[8];
    // The mask keeps two digits: 0x114 also gives "V14".
    std::snprintf(name, sizeof name, "V%02X", static_cast<unsigned>(code) & 0xFF);
    return name;
}

}  // namespace nalvik
