// The file operations that must not be turned against the user: a name planted in the folder, a
// link, a device or a pipe in place of a file. Each system implements them with its own calls.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace nalvik::cli {

// Creates path, which must not exist in any form (a dangling link included), and writes bytes
// into it, flushed to the disk. std::errc::file_exists when something has the name; a file it
// created and could not fill is removed again.
std::error_code CreateNewFile(const std::filesystem::path& path, const std::string& bytes);

// Gives from the name to, in one step, only when nothing has that name yet:
// std::errc::file_exists when something has.
std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Opens path for appending (created when missing) without waiting for a reader of a pipe and
// without taking a terminal; null with the reason when it cannot.
std::FILE* OpenForAppending(const std::filesystem::path& path, std::string& whyNot);

}  // namespace nalvik::cli
