// The main window's log saved to a file the user chose: UTF-8, one line of the log a line (with
// a byte-order mark and CR LF on Windows, where the system's own editor expects them).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nalvik::front {

// Writes the lines to path (UTF-8), replacing a file there. Empty when written; else what went
// wrong and what to do, in Russian, for a message box.
std::optional<std::string> SaveLog(const std::string& path, const std::vector<std::string>& lines);

// The file name offered for it: the local date and time of the saving,
// "nalvik-2026-12-18-0114.txt".
std::string SuggestedLogName();

}  // namespace nalvik::front
