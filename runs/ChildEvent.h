// The events a child run writes with --progress json, read back by the bench's supervisor: one
// flat JSON object per line, of the shapes JsonEvents.h writes. Pure functions.
#pragma once

#include <optional>
#include <string>

namespace nalvik::cli {

struct TChildEvent {
    std::string Event;  // "progress", "log", "message", "question", "outcome", "end"
    std::string Text;   // log, message, question
    std::string Pass;   // progress
    double Percent = 0;
    std::string Outcome;  // outcome: a run outcome's name
    int Exit = 0;         // end
};

// The event of one line; nothing when the line is not a flat JSON object with an "event".
std::optional<TChildEvent> ParseChildEvent(const std::string& line);

// The event line with the fields of the bench put first: {"adapter":"A","run":"program",...}.
std::string WithBenchFields(const std::string& line, const std::string& adapter,
                            const std::string& run);

}  // namespace nalvik::cli
