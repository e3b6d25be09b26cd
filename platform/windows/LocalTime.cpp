/*
 * Asks Windows for the local time and the user's locale settings, turning the wide text into
 * UTF-8.
 */
#include "platform/LocalTime.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace nalvik {

double TimeOfDayFraction() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    // 18:00:00.000 gives 64,800,000 ms, a fraction of 0.75.
    const double dayMs =
        t.wHour * 3'600'000.0 + t.wMinute * 60'000.0 + t.wSecond * 1'000.0 + t.wMilliseconds;
    return dayMs / 86'400'000.0;
}

// The user's long time format, as the system's clock shows it.
std::string LongTimeText() {
    wchar_t text[64] = {};
    // Zero means failure, which yields an empty text.
    if (GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, nullptr, nullptr, text, 64) == 0) return {};
    return Utf8(text);
}

std::string DecimalSeparator() {
    wchar_t text[8] = {};
    // A failed call and an empty conversion both fall back to a point.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, text, 8) == 0) return ".";
    const std::string separator = Utf8(text);
    return separator.empty() ? "." : separator;
}

}  // namespace nalvik
