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

const std::vector<std::string>& BenchColumns() {
    static const std::vector<std::string> Columns = {"Адаптер",      "Плата", "Версия до",
                                                     "Версия после", "Ход",   "Состояние"};
    return Columns;
}

std::string BenchQuestion(const std::string& adapter, const std::string& question) {
    return "Адаптер " + adapter + ": " + question;
}

std::string BenchSummary(std::size_t done, std::size_t rows) {
    return "Выполнено: " + std::to_string(done) + " из " + std::to_string(rows) + ".";
}

std::string BenchCannotStart(const std::string& why) {
    return "nalvik-flash не запустился: " + why;
}

std::string BenchRunCrashed(int signal) {
    return "nalvik-flash завершился аварийно (сигнал " + std::to_string(signal) + ")";
}

std::string BenchRunSilent(long long seconds) {
    return "nalvik-flash молчал " + std::to_string(seconds) + " с и был остановлен";
}

}  // namespace nalvik::front::texts
