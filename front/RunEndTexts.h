// How a programming run that did not complete is told, the same in the windows and on the
// command line.
#pragma once

#include <string>

#include "update/RunResults.h"

namespace nalvik::front {

// The log's last line after such a run: how it ended, then the state it left the module in.
std::string HowTheRunEnded(const TProgramResult& result);

}  // namespace nalvik::front
