/*
 * Works out where the job database and the records settings live, from environment variables first
 * and the system's idea of the account second, and reads the server's name out of the settings.
 * Each function that builds on a folder passes an empty one on as empty; appending to it would
 * give a path relative to the current directory. No state is kept: the environment and the
 * settings file are read again at each call.
 */
#include "records/DataFolder.h"

#include <cstdlib>
#include <fstream>

#include "records/System.h"
#ifdef _WIN32
#include <shlobj.h>

#include "platform/windows/WideText.h"
#endif

namespace nalvik::records {

namespace {

// An unset, empty or relative value comes back as an empty path, so a caller needs only empty() to
// move on to its fallback.
std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return {};
    const std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

#ifdef _WIN32
// The account's own local application data, as the system knows it.
std::filesystem::path KnownLocalAppData() {
    wchar_t* path = nullptr;
    std::filesystem::path folder;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path) == S_OK)
        folder = path;
    // Runs after a failure too: the caller has to free the pointer either way, and CoTaskMemFree
    // ignores null.
    CoTaskMemFree(path);
    return folder.is_absolute() ? folder : std::filesystem::path();
}
#endif

}  // namespace

// u8string() yields char8_t, which does not convert to std::string, so the bytes are copied over
// unchanged.
std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::filesystem::path DataFolder() {
#ifdef _WIN32
    std::filesystem::path local = FromEnvironment("LOCALAPPDATA");
    if (local.empty()) local = KnownLocalAppData();
    return local.empty() ? local : local / "nalvik";
#else
    // The XDG base directory rules: a relative XDG_DATA_HOME is ignored. Without HOME, the
    // account's home from the system; never a shared folder such as /tmp, where anyone could
    // have made the folder first.
    if (auto data = FromEnvironment("XDG_DATA_HOME"); !data.empty()) return data / "nalvik";
    std::filesystem::path home = FromEnvironment("HOME");
    if (home.empty()) home = AccountHome();
    return home.empty() ? home : home / ".local" / "share" / "nalvik";
#endif
}

std::filesystem::path StationDatabase() {
    const std::filesystem::path folder = DataFolder();
    return folder.empty() ? folder : folder / "jobs.sqlite";
}

std::filesystem::path RecordsSettingsFile() {
#ifdef _WIN32
    const std::filesystem::path folder = DataFolder();
    return folder.empty() ? folder : folder / "records.conf";
#else
    if (auto config = FromEnvironment("XDG_CONFIG_HOME"); !config.empty())
        return config / "nalvik" / "records.conf";
    std::filesystem::path home = FromEnvironment("HOME");
    if (home.empty()) home = AccountHome();
    return home.empty() ? home : home / ".config" / "nalvik" / "records.conf";
#endif
}

std::string ServerFromSettings() {
    // With an empty path or a missing file the stream fails, the first getline ends the loop and
    // the result is empty.
    std::ifstream settings(RecordsSettingsFile());
    for (std::string line; std::getline(settings, line);) {
        // Only the first '=' divides the line, so the value may hold more: "server = host=db
        // port=5432" gives "host=db port=5432".
        const std::size_t equals = line.find('=');
        if (line.starts_with('#') || equals == std::string::npos) continue;
        const auto trimmed = [](std::string text) {
            const std::size_t first = text.find_first_not_of(" \t\r");
            const std::size_t last = text.find_last_not_of(" \t\r");
            return first == std::string::npos ? std::string()
                                              : text.substr(first, last - first + 1);
        };
        // The first "server" line wins, even when its value is empty.
        if (trimmed(line.substr(0, equals)) == "server") return trimmed(line.substr(equals + 1));
    }
    return {};
}

}  // namespace nalvik::records
