/*
 * Chooses the error box's text by the kind of failure and fills in the port, the serial number or
 * the adapters found. Advice that depends on the system comes from constants that have the same
 * names on Windows and elsewhere, so the function that puts the text together has no platform
 * branches. A new piece of advice therefore needs a wording in both halves of the #if.
 */
#include "front/OpenFailureText.h"

#include "link/AdapterDescription.h"

namespace nalvik::front {

namespace {

// An adapter that reports no serial number is listed by its device path instead. Entries A1, A1
// and B2 give "A1, B2"; no adapters give an empty text.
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
constexpr const char* PortKind = "COM-порт";
constexpr const char* PortAdvice =
    "Проверьте имя порта: адаптер виден в Диспетчере устройств в разделе „Порты (COM и LPT)“.";
constexpr const char* NotFoundAdvice =
    "Подключите адаптер к компьютеру и повторите. Если он подключён, проверьте, что установлен "
    "драйвер FTDI (CDM): без него Windows не видит адаптер.";
// On Windows a refused open may just mean that the driver is still being installed, so the advice
// is to wait; the other half speaks of access rights.
constexpr const char* NoAccessAdvice =
    "Если адаптер только что подключён, подождите, пока Windows установит его драйвер, и "
    "повторите.";
#else
constexpr const char* PortKind = "последовательный порт";
constexpr const char* PortAdvice =
    "Проверьте путь к порту: адаптер обычно виден как /dev/ttyUSB0 (список даёт команда "
    "nalvik-flash list).";
constexpr const char* NotFoundAdvice = "Подключите адаптер к компьютеру и повторите.";
// udev applies its rules when a device appears, which is why the advice ends with plugging the
// adapter in again.
constexpr const char* NoAccessAdvice =
    "Если не хватает прав, установите правило udev из пакета программы (файл "
    "60-nalvik-adapter.rules в /etc/udev/rules.d) или войдите в группу dialout, затем "
    "отключите адаптер и подключите его снова.";
#endif

// Stands outside the #if because OpenFailureText refers to it on every platform, although its
// words are for Windows.
constexpr const char* DriverMissingText =
    "Драйвер адаптера не установлен: установите драйвер FTDI (CDM) для Windows (он ставится "
    "вместе с драйвером виртуального COM-порта), затем отключите адаптер, подключите его снова "
    "и повторите.";

}  // namespace

std::string OpenFailureText(const TOpenOutcome& outcome) {
    switch (outcome.Kind) {
        case TOpenKind::Opened:
            break;
        case TOpenKind::SeveralAdapters:
            return "К компьютеру подключено несколько адаптеров (серийные номера: " +
                   SerialNumbers(outcome.Adapters) +
                   "). Программа не выбирает адаптер сама: отключите лишние адаптеры или "
                   "запустите программу с ключом --serial и серийным номером нужного адаптера.";
        case TOpenKind::UnknownSerial:
            // With no adapters the list would be blank, so that case gets a sentence of its own.
            return "Адаптер с серийным номером «" + outcome.Serial + "» не найден. " +
                   (outcome.Adapters.empty()
                        ? std::string("Адаптеры не подключены: подключите нужный адаптер.")
                        : "Подключены адаптеры с номерами: " + SerialNumbers(outcome.Adapters) +
                              ". Запустите программу с номером одного из них.");
        case TOpenKind::NotFound:
            // A port is named only if one was asked for: "COM5" gives the port's text and advice;
            // without one the search went by the adapter's description, and the text names that.
            if (!outcome.Port.empty())
                return std::string(PortKind) + " «" + outcome.Port + "» не найден. " + PortAdvice;
            return std::string("Адаптер «") + AdapterDescription + "» не найден. " + NotFoundAdvice;
        case TOpenKind::CannotOpen:
            // Tested first, since closing another program, as the general text advises, would not
            // bring a missing driver.
            if (outcome.DriverMissing) return DriverMissingText;
            return std::string(outcome.Port.empty() ? "Адаптер" : "Порт «" + outcome.Port + "»") +
                   " не удалось открыть. Если с ним работает другая программа, закройте её и "
                   "повторите. " +
                   NoAccessAdvice;
    }
    // Reached for Opened, which has nothing to report. The switch has no default, so compilers can
    // warn when a new kind lacks a case.
    return {};
}

}  // namespace nalvik::front
