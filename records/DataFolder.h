// Where the station keeps its job records: $XDG_DATA_HOME/nalvik (~/.local/share/nalvik when it
// is unset or not absolute; without HOME, the home that the account database gives) on Linux,
// %LOCALAPPDATA%\nalvik on Windows. Empty when there is no such folder: no shared stand-in
// such as /tmp, which another account could have made first.
#pragma once

#include <filesystem>
#include <string>

namespace nalvik::records {

std::filesystem::path DataFolder();

// A path as UTF-8 text (for SQLite and for messages), whatever the system's code page.
std::string PathText(const std::filesystem::path& path);

// The station's job database in DataFolder(); empty when DataFolder() is.
std::filesystem::path StationDatabase();

// The settings of the job records: $XDG_CONFIG_HOME/nalvik/records.conf (~/.config/...) on
// Linux, records.conf in DataFolder() on Windows; empty when there is no home.
std::filesystem::path RecordsSettingsFile();

// The shared server that the settings file names on a line "server = ...": a libpq connection
// string or a service name; empty when none is named (or there is no such file).
std::string ServerFromSettings();

}  // namespace nalvik::records
