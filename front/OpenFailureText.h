// What a window says when the adapter cannot be opened: what happened and what to do, in Russian.
// The driver layer's own words (English) stay out of it: the window program writes them to its
// error stream.
#pragma once

#include <string>

#include "front/AdapterSession.h"

namespace nalvik::front {

// The text of the error box for an outcome other than Opened.
std::string OpenFailureText(const TOpenOutcome& outcome);

}  // namespace nalvik::front
