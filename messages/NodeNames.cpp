#include "messages/NodeNames.h"

#include <array>

#include "texts/Translation.h"

namespace nalvik {

namespace {

// In English; the catalogue's Russian names keep the system's own spelling: rows 12, 13, 16-19
// and 27-31 begin with the Cyrillic capital А, row 25 ends in a blank.
constexpr std::array<const char*, 32> Names = {
    "",
    "PC",
    "Main module",
    "GSM",
    "Slave module",
    "Transceiver",
    "GSM pager",
    "Expander 1",
    "Expander 2",
    "Expander 3",
    "Expander 4",
    "Start module",
    "A12",
    "A13",
    "Kordel/Output expander",
    "Input expander",
    "A16",
    "A17",
    "A18",
    "A19",
    "Shock sensor",
    "Microwave sensor 1",
    "Microwave sensor 2",
    "Tilt sensor",
    "CAN module",
    "Tag transceiver",
    "Tilt sensor 2",
    "A27",
    "A28",
    "A29",
    "A30",
    "A31",
};

}  // namespace

std::string_view NodeNames(std::uint8_t address) {
    const char* english = Names[address & 0x1F];
    // The empty name is not looked up: the catalogue's empty key is its header.
    return *english ? Translate(english) : english;
}

}  // namespace nalvik
