// The file that `read` writes: checked before the module is touched, and written whole or not at
// all (a temporary file beside it, renamed when complete), so that an interrupted read never
// leaves half a file under the name asked for.
#pragma once

#include <string>

namespace nalvik::cli {

// Empty when path may be written; else why not, in words for a person: its folder is missing,
// it names a folder, or it exists and overwrite is false.
std::string OutputFileProblem(const std::string& path, bool overwrite);

// Writes text to path through a temporary file in the same folder; false with the reason.
bool WriteWholeFile(const std::string& path, const std::string& text, std::string& whyNot);

}  // namespace nalvik::cli
