#include "messages/NodeNames.h"

#include <array>

namespace nalvik {

namespace {

// Rows 12, 13, 16-19 and 27-31 begin with the Cyrillic capital А; row 25 ends in a blank.
constexpr std::array<std::string_view, 32> Names = {
    "",
    "PC",
    "Главный модуль",
    "GSM",
    "Slave-модуль",
    "Трансивер",
    "GSM-Пейджер",
    "Расширитель-1",
    "Расширитель-2",
    "Расширитель-3",
    "Расширитель-4",
    "Модуль запуска",
    "А12",
    "А13",
    "Kordel/Расширитель выходов",
    "Расширитель входов",
    "А16",
    "А17",
    "А18",
    "А19",
    "Датчик удара",
    "МКВ датчик-1",
    "МКВ датчик-2",
    "Датчик наклона",
    "CAN-модуль",
    "Трансивер метки ",
    "Датчик наклона 2",
    "А27",
    "А28",
    "А29",
    "А30",
    "А31",
};

}  // namespace

std::string_view NodeNames(std::uint8_t address) {
    return Names[address & 0x1F];
}

}  // namespace nalvik
