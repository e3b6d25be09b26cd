// One event-log record as one line of text, for the bus monitor and anyone who shows the log as
// plain text.
#pragma once

#include <string>
#include <string_view>

#include "log/LogData.h"

namespace nalvik {

// The words of a line, English unless a front end gives them in its user's language.
struct TLogLineWords {
    std::string_view All = "all";  // the broadcast address
    std::string_view Status = "status";
    std::string_view Command = "cmd";
    std::string_view Reply = "reply";
    std::string_view WantsReply = "wants-reply";
    std::string_view Data = "data";
};

// "HH:MM:SS.mmm #Id" and then, for a status report, "status Code: Text"; for a bus message,
// sender and receiver by node name and number, the command, the flags and the data bytes in hex:
//   "14:03:07.512 #12 status 10: адаптер обнаружен"
//   "14:03:08.020 #13 Главный модуль (2) -> all (0) cmd 7 data 01"
//   "14:03:08.140 #14 GSM (3) -> PC (1) cmd 1 wants-reply"
std::string FormatLogRecord(const TLogData& record, const TLogLineWords& words = {});

// A fraction of a day as "HH:MM:SS.mmm".
std::string FormatTimeOfDay(double dayFraction);

}  // namespace nalvik
