#include "records/RunningLock.h"

#include <windows.h>

namespace nalvik::records {

namespace {

// The lock is the file opened with no sharing: nobody else can open it while the handle lives,
// and the system closes the handle (removing the file) however the program ends.
HANDLE OpenLockFile(const std::filesystem::path& file, DWORD disposition) {
    return CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

}  // namespace

TRunningLock::TRunningLock(const std::filesystem::path& folder, const std::string& id)
    : File(folder / id) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    Handle = OpenLockFile(File, OPEN_ALWAYS);
    if (Handle == INVALID_HANDLE_VALUE) Handle = nullptr;
}

TRunningLock::~TRunningLock() {
    if (Handle) CloseHandle(Handle);
}

bool IsRunningElsewhere(const std::filesystem::path& folder, const std::string& id) {
    // Opened at all: nobody holds it (a file left behind is removed as this handle closes).
    const HANDLE handle = OpenLockFile(folder / id, OPEN_EXISTING);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace nalvik::records
