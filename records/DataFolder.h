// Where the station keeps its job records: $XDG_DATA_HOME/nalvik (~/.local/share/nalvik when it
// is unset or not absolute) on Linux, %LOCALAPPDATA%\Nalvik on Windows.
#pragma once

#include <filesystem>
#include <string>

namespace nalvik::records {

std::filesystem::path DataFolder();

// The station's job database in DataFolder().
std::filesystem::path StationDatabase();

// The settings of the job records: $XDG_CONFIG_HOME/nalvik/records.conf (~/.config/...) on
// Linux, records.conf in DataFolder() on Windows.
std::filesystem::path RecordsSettingsFile();

// The shared server that the settings file names on a line "server = ...": a libpq connection
// string or a service name; empty when none is named (or there is no such file).
std::string ServerFromSettings();

}  // namespace nalvik::records
