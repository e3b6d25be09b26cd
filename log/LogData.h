// TLogData: one record of the event log: a copy of a bus message (for a status report: sender 0
// and the report's code as command) with the local time of day at which it was added or last
// refreshed, a running number and a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "messages/BusMessage.h"

namespace nalvik {

// Longest Text of a record, in characters.
constexpr std::size_t MaxLogTextChars = 255;

// The longest start of a UTF-8 text that holds at most maxChars characters. It never ends inside
// a character: a character is a lead byte together with the continuation bytes (10xxxxxx) that
// follow it, so malformed input is also cut only before a byte that is not a continuation byte.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxChars);

// Number of characters in a UTF-8 text, counted as Utf8Prefix counts them.
std::size_t Utf8Length(std::string_view text);

struct TLogData {
    // Text := the first MaxLogTextChars characters of text.
    void SetText(std::string_view text);

    TLanMsg Message;
    double Time = 0;      // local time of day as a fraction of a day, 0 <= Time < 1
    std::int32_t Id = 0;  // running number given by the log
    std::string Text;     // UTF-8, at most MaxLogTextChars characters; empty for a bus message
};

}  // namespace nalvik
