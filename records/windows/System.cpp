#include "records/System.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace nalvik::records {

std::string StationName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size)) return "unknown";
    return Utf8(name);
}

std::string AccountName() {
    wchar_t name[257] = {};
    DWORD size = 257;
    if (!GetUserNameW(name, &size)) return "unknown";
    return Utf8(name);
}

std::filesystem::path AccountHome() {
    return {};
}

std::tm UtcCalendar(std::time_t seconds) {
    std::tm utc{};
    gmtime_s(&utc, &seconds);
    return utc;
}

std::tm LocalCalendar(std::time_t seconds) {
    std::tm local{};
    localtime_s(&local, &seconds);
    return local;
}

// The local calendar read back as if it were UTC is ahead of the moment by the offset.
int UtcOffsetMinutes(std::time_t seconds) {
    std::tm local = LocalCalendar(seconds);
    return static_cast<int>((_mkgmtime(&local) - seconds) / 60);
}

// MoveFileExW without MOVEFILE_REPLACE_EXISTING fails where to exists.
bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace nalvik::records
