// The file that `read` writes: checked before the module is touched, and written whole or not at
// all (a new temporary file beside it, renamed when complete), so that an interrupted read never
// leaves half a file under the name asked for. Only a regular file is ever replaced, and only when
// the user said so: a device, a pipe, a folder or a link under that name is refused, and a file
// that appears there during the read is kept.
#pragma once

#include <string>

namespace nalvik::cli {

// Empty when path may be written; else why not, in words for a person: its folder is missing,
// it names something other than a regular file, it exists and overwrite is false, or the folder
// takes no new file.
std::string OutputFileProblem(const std::string& path, bool overwrite);

// Writes text to path through a temporary file of its own in the same folder, checking path
// again at the end; false with the reason (and where the text was kept, if it was).
bool WriteWholeFile(const std::string& path, const std::string& text, bool overwrite,
                    std::string& whyNot);

// True when both paths lead to one file, whether it exists yet or not (links followed).
bool NamesTheSameFile(const std::string& first, const std::string& second);

}  // namespace nalvik::cli
