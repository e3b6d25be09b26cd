#include "records/DataFolder.h"

#include <cstdlib>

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

}  // namespace nalvik::records
