// The table of a soak: how many runs, which faults struck how often, and how the runs ended.
#pragma once

#include <ostream>
#include <vector>

#include "tests/soak/SoakScenario.h"

namespace nalvik::soak {

void PrintSoakTable(std::ostream& out, const std::vector<TSoakResult>& results);

}  // namespace nalvik::soak
