#include "records/DataFolder.h"

#include <cstdlib>
#include <fstream>

namespace nalvik::records {

namespace {

std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return {};
    const std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::filesystem::path DataFolder() {
#ifdef _WIN32
    if (auto local = FromEnvironment("LOCALAPPDATA"); !local.empty()) return local / "Nalvik";
    return std::filesystem::temp_directory_path() / "Nalvik";
#else
    // The XDG base directory rules: a relative XDG_DATA_HOME is ignored.
    if (auto data = FromEnvironment("XDG_DATA_HOME"); !data.empty()) return data / "nalvik";
    if (auto home = FromEnvironment("HOME"); !home.empty())
        return home / ".local" / "share" / "nalvik";
    return std::filesystem::temp_directory_path() / "nalvik";
#endif
}

std::filesystem::path StationDatabase() {
    return DataFolder() / "jobs.sqlite";
}

std::filesystem::path RecordsSettingsFile() {
#ifdef _WIN32
    return DataFolder() / "records.conf";
#else
    if (auto config = FromEnvironment("XDG_CONFIG_HOME"); !config.empty())
        return config / "nalvik" / "records.conf";
    if (auto home = FromEnvironment("HOME"); !home.empty())
        return home / ".config" / "nalvik" / "records.conf";
    return {};
#endif
}

std::string ServerFromSettings() {
    std::ifstream settings(RecordsSettingsFile());
    for (std::string line; std::getline(settings, line);) {
        const std::size_t equals = line.find('=');
        if (line.starts_with('#') || equals == std::string::npos) continue;
        const auto trimmed = [](std::string text) {
            const std::size_t first = text.find_first_not_of(" \t\r");
            const std::size_t last = text.find_last_not_of(" \t\r");
            return first == std::string::npos ? std::string()
                                              : text.substr(first, last - first + 1);
        };
        if (trimmed(line.substr(0, equals)) == "server") return trimmed(line.substr(equals + 1));
    }
    return {};
}

}  // namespace nalvik::records
