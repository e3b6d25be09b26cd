/*
 * Creates, renames and opens files for appending without ever replacing existing content. The
 * first two report through std::error_code, which LastError makes from the system's last error,
 * while the third gives a text.
 */
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/SafeFiles.h"

namespace nalvik::cli {

namespace {

// Must be called right after the failing call, before another one overwrites the thread's error.
// Both "exists" codes become errc::file_exists, so callers can test for a taken name portably.
std::error_code LastError() {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
        return std::make_error_code(std::errc::file_exists);
    return {static_cast<int>(code), std::system_category()};
}

}  // namespace

std::error_code CreateNewFile(const std::filesystem::path& path, const std::string& bytes) {
    // CREATE_NEW fails on any existing name, a link included.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastError();
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        // At most 1 MiB a call, which always fits a DWORD: 2.5 MiB go as 1, 1 and 0.5.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) break;
        done += written;
    }
    std::error_code error;
    // The flush is tried only when every byte was written.
    if (done < bytes.size() || !FlushFileBuffers(file)) error = LastError();
    if (!CloseHandle(file) && !error) error = LastError();
    // After the close, since the handle shares nothing and would block the deletion. No partial
    // file remains to occupy the name.
    if (error) DeleteFileW(path.c_str());
    return error;
}

std::error_code RenameNoReplace(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
    return LastError();
}

std::FILE* OpenForAppending(const std::filesystem::path& path, std::string& whyNot) {
    std::FILE* file = _wfopen(path.c_str(), L"a");
    if (!file) whyNot = std::strerror(errno);
    return file;
}

}  // namespace nalvik::cli
