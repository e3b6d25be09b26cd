// Local time of day and the user's number format, from the C library's locale. Front ends call
// setlocale(LC_ALL, "") at start (Qt does it on its own).
#pragma once

#include <string>

namespace nalvik {

// Local time of day as a fraction of a day, 0 <= t < 1, to the millisecond.
double TimeOfDayFraction();

// Local time of day (hours, minutes, seconds) in the user's long time format.
std::string LongTimeText();

// The decimal separator of the user's locale (UTF-8; "." in the C locale).
std::string DecimalSeparator();

}  // namespace nalvik
