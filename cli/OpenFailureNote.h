// What the command line says when the adapter is missing or cannot be opened: the windows'
// reasons and advice, in the user's language through the catalogue (the driver layer's English
// words are not shown).
#pragma once

#include <string>

#include "front/AdapterSession.h"

namespace nalvik::cli {

// The text for an outcome of kind NotFound or CannotOpen.
std::string OpenFailureNote(const front::TOpenOutcome& outcome);

}  // namespace nalvik::cli
