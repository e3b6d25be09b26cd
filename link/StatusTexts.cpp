#include "link/StatusTexts.h"

namespace nalvik {

// Indexed by code. The table is the adapter family's whole list; this program reports only the
// codes named in StatusTexts.h.
const std::array<std::string_view, 13> StatusTexts = {
    "%s не отвечает на запрос",  "ошибка при передаче данных в сеть",
    "адаптер не найден",         "высокий уровень помех в сети",
    "внутренняя ошибка #1",      "внутренняя ошибка #2",
    "неверный формат сообщения", "внутренняя ошибка #4",
    "слишком длинное сообщение", "\"%s\": отказано в доступе",
    "адаптер обнаружен",         "сеть недоступна",
    "сеть обнаружена",
};

std::string FormatStatus(std::uint8_t code, std::string_view argument) {
    if (code >= StatusTexts.size()) return {};
    std::string text(StatusTexts[code]);
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

}  // namespace nalvik
