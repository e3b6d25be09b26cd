// What the warning dialog says a run would do, found before it shows: the module asked once
// which board and firmware it has, as a run identifies it (the run identifies it again), and
// that set against the image this program carries for the board. It asks no question of the
// user and writes nothing.
#pragma once

#include <cstdint>
#include <string>

namespace nalvik {
class TModuleLink;
}  // namespace nalvik

namespace nalvik::front {

struct TModuleFacts {
    enum class TKind {
        Identified,    // a board and a version that a run updates
        Unsupported,   // it answered with a version or board that a run refuses
        Unidentified,  // a board V14 that the board check refused
        NoAnswer,      // the module did not answer
        NoAdapter,     // the adapter could not be opened
    };
    TKind Kind = TKind::NoAnswer;
    int Board = 0;  // 0x14 or 0x17, when it answered
    std::uint8_t Major = 0;
    std::uint8_t Minor = 0;
};

// Opens the adapter when it is closed, then asks the module.
TModuleFacts SurveyModule(TModuleLink& link);

// The dialog's line: "Модуль V17: 05.25 → 05.30", that the version is already the image's, or
// why nothing can be said.
std::string PlanText(const TModuleFacts& facts);

}  // namespace nalvik::front
