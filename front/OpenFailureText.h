// What a window says when the adapter cannot be opened: what happened and what to do, in Russian,
// with the driver layer's own words (which name the device) after it.
#pragma once

#include <string>

#include "front/AdapterSession.h"

namespace nalvik::front {

// The text of the error box for an outcome other than Opened.
std::string OpenFailureText(const TOpenOutcome& outcome);

}  // namespace nalvik::front
