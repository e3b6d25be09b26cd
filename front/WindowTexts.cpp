#include "front/WindowTexts.h"

#include <cstdio>

#include "update/ModuleCommands.h"

namespace nalvik::front::texts {

namespace {

std::string Board(std::uint8_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "V%02X", static_cast<unsigned>(code));
    return text;
}

// A firmware version as the module reports it: the major number, then the minor one in BCD.
std::string Version(std::uint8_t minor) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u.%02X", static_cast<unsigned>(module::SupportedMajor),
                  static_cast<unsigned>(minor));
    return text;
}

std::string Boards() {
    return Board(module::BoardV14) + "," + Board(module::BoardV17);
}

}  // namespace

std::string ProgramTitle(bool standInImages) {
    return std::string(ApplicationTitle) + (standInImages ? StandInTitleSuffix : "");
}

std::string VersionsText() {
    return "Обновление PCB: " + Boards() + " Ver: " + Version(module::MinorTo) +
           "\r\n"
           "        Обновление доступно для версий:\r\n"
           "        - PCB: " +
           Boards() + "; Ver: " + Version(module::MinorFrom) + " - " + Version(module::MinorTo) +
           "\r\n";
}

std::string BoardsText() {
    return "  Поддерживаемые версии плат: " + Boards() + "   Программа " NALVIK_PROGRAM_VERSION;
}

}  // namespace nalvik::front::texts
