/*
 * Builds one line of text from a log record and changes no state. FormatLogRecord begins with time
 * and number, then lets the record's text decide: with text the line ends as a status report,
 * without it the nodes, command, flags and data follow.
 */
#include "log/LogLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "messages/NodeNames.h"

namespace nalvik {

namespace {

std::string Node(std::uint8_t address, const TLogLineWords& words) {
    // Address 0 is the broadcast, which has no name of its own.
    const std::string_view name = address == 0 ? words.All : NodeNames(address);
    return std::string(name) + " (" + std::to_string(address) + ")";
}

}  // namespace

std::string FormatTimeOfDay(double dayFraction) {
    constexpr long DayMs = 86'400'000;
    long ms = std::lround(dayFraction * DayMs);
    // A fraction just under 1 can round up to 86,400,000 ms; the clamp shows it as 23:59:59.999,
    // not 24:00:00.000, and turns negative times into 00:00:00.000.
    ms = std::clamp(ms, 0L, DayMs - 1);
    char text[32];  // 12 are used; the compiler cannot see the clamp above
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.%03ld", ms / 3'600'000, ms / 60'000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return text;
}

std::string FormatLogRecord(const TLogData& record, const TLogLineWords& words) {
    const TLanMsg& m = record.Message;
    std::string line = FormatTimeOfDay(record.Time) + " #" + std::to_string(record.Id) + " ";
    if (!record.Text.empty())
        return line + std::string(words.Status) + " " + std::to_string(m.Cmd) + ": " + record.Text;

    line += Node(m.Src, words) + " -> " + Node(m.Dst, words) + " " + std::string(words.Command) +
            " " + std::to_string(m.Cmd);
    if (m.IsReply) line += " " + std::string(words.Reply);
    if (m.ReplyWanted) line += " " + std::string(words.WantsReply);
    if (m.DataLen > 0) {
        line += " " + std::string(words.Data);
        char hex[4];
        // DataLen can exceed the array, as Unpack leaves 15 in a message it refuses, so the second
        // bound keeps the read inside Data.
        for (int i = 0; i < m.DataLen && i < MaxDataLen; ++i) {
            std::snprintf(hex, sizeof hex, " %02X", m.Data[i]);
            line += hex;
        }
    }
    return line;
}

}  // namespace nalvik
