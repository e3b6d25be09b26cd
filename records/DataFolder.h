// Where the station keeps its job records: $XDG_DATA_HOME/nalvik (~/.local/share/nalvik when it
// is unset or not absolute) on Linux, %LOCALAPPDATA%\Nalvik on Windows.
#pragma once

#include <filesystem>

namespace nalvik::records {

std::filesystem::path DataFolder();

// The station's job database in DataFolder().
std::filesystem::path StationDatabase();

}  // namespace nalvik::records
