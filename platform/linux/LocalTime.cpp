/*
 * Reads the system clock, breaks it into local time and formats it by the C library's current
 * locale.
 */
#include "platform/LocalTime.h"

#include <chrono>
#include <clocale>
#include <ctime>

namespace nalvik {

namespace {

// Both parts come from one clock reading, so the milliseconds belong to the second returned; null
// skips them.
std::tm LocalNow(long* milliseconds) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    if (milliseconds) {
        *milliseconds = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
            1000);
    }
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace

double TimeOfDayFraction() {
    long ms = 0;
    const std::tm t = LocalNow(&ms);
    // 06:00:00.000 gives 21,600,000 ms, a fraction of 0.25.
    const double dayMs = t.tm_hour * 3'600'000.0 + t.tm_min * 60'000.0 + t.tm_sec * 1'000.0 + ms;
    return dayMs / 86'400'000.0;
}

std::string LongTimeText() {
    const std::tm t = LocalNow(nullptr);
    char text[64];
    // strftime returns 0 when the text does not fit and leaves the buffer unspecified; the length
    // then makes an empty string.
    const std::size_t n = std::strftime(text, sizeof text, "%X", &t);
    return std::string(text, n);
}

std::string DecimalSeparator() {
    const std::lconv* conv = std::localeconv();
    if (!conv || !conv->decimal_point || !*conv->decimal_point) return ".";
    return conv->decimal_point;
}

}  // namespace nalvik
