// --progress json: what a run shows, as one JSON object per line for a front end or a script.
// Pure functions of their arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace nalvik::cli {

// Where a progress position stands: the pass ("write", "verify", "read") and the flash address.
struct TProgressPlace {
    std::string Pass;
    std::uint32_t Address = 0;
};
using TPlaceOf = std::function<TProgressPlace(int position, int maximum)>;

// The programming run's bar: the write pass fills its first half, the verify pass the second.
TProgressPlace ProgramRunPlace(int position, int maximum);

// verify's bar: the passes' blocks, then the information block.
TProgressPlace VerifyPlace(int position, int maximum);

// text as a JSON string, quotes included; UTF-8 passes through, control characters are escaped,
// and each byte that is not part of well-formed UTF-8 becomes U+FFFD.
std::string JsonString(const std::string& text);

// {"event":"progress","pass":"write","address":4352,"percent":0.4}; the percentage with one
// decimal and a point whatever the locale.
std::string ProgressEvent(const TProgressPlace& place, int position, int maximum);
// {"event":"<event>","text":"..."}
std::string TextEvent(const std::string& event, const std::string& text);
// {"event":"outcome","outcome":"refused"}: how the procedure ended, by its run outcome's name
std::string OutcomeEvent(const std::string& outcome);
// {"event":"end","exit":0}
std::string EndEvent(int exitStatus);

}  // namespace nalvik::cli
