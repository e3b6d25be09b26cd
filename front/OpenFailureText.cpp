#include "front/OpenFailureText.h"

#include "link/AdapterDescription.h"

namespace nalvik::front {

namespace {

std::string SerialNumbers(const std::vector<TListedDevice>& adapters) {
    std::string list;
    for (const TListedDevice& adapter : adapters) {
        const std::string& serial =
            adapter.Device.Serial.empty() ? adapter.Device.Path : adapter.Device.Serial;
        if (list.find(serial) == std::string::npos) list += (list.empty() ? "" : ", ") + serial;
    }
    return list;
}

#ifdef _WIN32
constexpr const char* PermissionAdvice =
    "Проверьте, что драйвер адаптера установлен (FTDI D2XX или виртуальный COM-порт).";
#else
constexpr const char* PermissionAdvice =
    "Если не хватает прав, установите правило udev из пакета программы (файл "
    "60-nalvik-adapter.rules в /etc/udev/rules.d) или войдите в группу dialout, затем "
    "отключите адаптер и подключите его снова.";
#endif

}  // namespace

std::string OpenFailureText(const TOpenOutcome& outcome) {
    const std::string detail = "\n\n(" + outcome.Reason + ")";
    switch (outcome.Kind) {
        case TOpenKind::Opened:
            break;
        case TOpenKind::SeveralAdapters:
            return "К компьютеру подключено несколько адаптеров (серийные номера: " +
                   SerialNumbers(outcome.Adapters) +
                   "). Программа не выбирает адаптер сама: отключите лишние адаптеры или "
                   "запустите программу с ключом --serial и серийным номером нужного адаптера.";
        case TOpenKind::UnknownSerial:
            return "Адаптер с серийным номером «" + outcome.Serial + "» не найден. " +
                   (outcome.Adapters.empty()
                        ? std::string("Адаптеры не подключены: подключите нужный адаптер.")
                        : "Подключены адаптеры с номерами: " + SerialNumbers(outcome.Adapters) +
                              ". Запустите программу с номером одного из них.");
        case TOpenKind::NotFound:
            return std::string("Адаптер «") + AdapterDescription +
                   "» не найден. Подключите адаптер к компьютеру и повторите." + detail;
        case TOpenKind::CannotOpen:
            return std::string(
                       "Адаптер не удалось открыть. Если с ним работает другая программа, "
                       "закройте её и повторите. ") +
                   PermissionAdvice + detail;
    }
    return {};
}

}  // namespace nalvik::front
