// The module's version line, which the query writes in a fixed form.
#pragma once

#include <string>

namespace nalvik::front {

// Board and version from the module's version line ("PCB: V17; Current version: 05.30  of ..."
// in any language),
// false when line is not that line.
bool ParseVersionLine(const std::string& line, std::string& board, std::string& version);

}  // namespace nalvik::front
