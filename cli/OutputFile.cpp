/*
 * Checks the name of an output file in advance and later writes the file by way of a temporary one
 * beside it. WriteWholeFile first stores the full text under the temporary name, then repeats the
 * check, and renames last. If the check or the rename fails, the temporary file is left in place
 * and named in the reason, so the data read is not lost.
 */
#include "cli/OutputFile.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "cli/SafeFiles.h"
#include "texts/Translation.h"

namespace nalvik::cli {

namespace fs = std::filesystem;

namespace {

// A name beside path that nobody could have planted in advance: "FILE.3f9a01c2.part".
fs::path TemporaryName(const fs::path& path, std::mt19937& random) {
    char suffix[16];
    // Always eight hex digits: with ".", ".part" and the terminator that is 15 of the 16 bytes.
    std::snprintf(suffix, sizeof suffix, ".%08x.part", static_cast<unsigned>(random()));
    fs::path name = path;
    name += suffix;
    return name;
}

}  // namespace

namespace {

fs::path Folder(const fs::path& file) {
    // A bare file name has an empty parent, which would fail the folder check; "." stands for the
    // current folder.
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// What stands under the name, or its folder's absence.
std::string NameProblem(const std::string& path, bool overwrite) {
    std::error_code error;
    const fs::path file(path);
    const fs::path folder = Folder(file);
    if (!fs::is_directory(folder, error))
        return Tr("the folder {1} does not exist; create it or give another file",
                  {folder.string()});
    // The name itself, a link not followed: only a regular file is ever replaced.
    const fs::file_status status = fs::symlink_status(file, error);
    // A free name is no problem. A dangling link counts as existing here, because its own status
    // is examined, and is refused below.
    if (!fs::exists(status)) return {};
    if (fs::is_directory(status)) return Tr("{1} is a folder; give the name of a file", {path});
    if (!fs::is_regular_file(status))
        return Tr("{1} is not a regular file (a link, a device or a pipe); give the name of a file",
                  {path});
    // Comes last, so --force is suggested only for a regular file, the one case where it helps.
    if (!overwrite) return Tr("{1} exists; give --force to overwrite it, or another name", {path});
    return {};
}

}  // namespace

std::string OutputFileProblem(const std::string& path, bool overwrite) {
    if (std::string problem = NameProblem(path, overwrite); !problem.empty()) return problem;
    // The folder may refuse a new file (permissions, a read-only disk): found out now by
    // creating one, not after the read.
    const fs::path file(path);
    std::mt19937 random(std::random_device{}());
    const fs::path probe = TemporaryName(file, random);
    // An empty file under a random name; the name asked for is not touched.
    if (const std::error_code error = CreateNewFile(probe, {}); error)
        return Tr(
            "cannot create a file in the folder {1}: {2}; give a file in a folder that you "
            "may write to",
            {Folder(file).string(), error.message()});
    std::error_code ignored;
    fs::remove(probe, ignored);
    return {};
}

bool WriteWholeFile(const std::string& path, const std::string& text, bool overwrite,
                    std::string& whyNot) {
    const fs::path file(path);
    std::mt19937 random(std::random_device{}());
    fs::path temporary;
    // Starts as "exists" only to enter the loop. Another name is tried, up to 16 times, just when
    // the name was taken; any other error ends the loop at once.
    std::error_code error = std::make_error_code(std::errc::file_exists);
    for (int attempt = 0; attempt < 16 && error == std::errc::file_exists; ++attempt) {
        temporary = TemporaryName(file, random);
        error = CreateNewFile(temporary, text);
    }
    if (error) {
        whyNot = Tr("cannot write {1}: {2}; check the disk and the folder's permissions",
                    {temporary.string(), error.message()});
        return false;
    }
    // What the name holds now, not what it held when the read began.
    if (const std::string problem = OutputFileProblem(path, overwrite); !problem.empty()) {
        whyNot = Tr("{1} (it changed during the read; what was read is kept in {2})",
                    {problem, temporary.string()});
        return false;
    }
    // The temporary file is in the same folder, so the rename stays within one file system and
    // needs no copy. Without overwrite, the other call covers a file that appears after the check
    // above.
    if (overwrite)
        fs::rename(temporary, file, error);
    else
        error = RenameNoReplace(temporary, file);
    if (error) {
        whyNot = Tr("cannot rename {1} to {2}: {3} (what was read is kept in {1})",
                    {temporary.string(), path, error.message()});
        return false;
    }
    return true;
}

bool NamesTheSameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    // Compares the files themselves, so hard links count as one; it cannot answer true when a file
    // is missing.
    if (fs::equivalent(first, second, error)) return true;
    const auto resolved = [&error](const std::string& path) {
        // Resolves the part of the path that exists, links included, and tidies the rest as text,
        // so a file yet to be created can be compared.
        return fs::weakly_canonical(fs::absolute(path, error), error);
    };
    const fs::path one = resolved(first);
    // error is tested twice because the second resolved call sets it anew; a path that cannot be
    // resolved gives false.
    return !error && one == resolved(second) && !error;
}

}  // namespace nalvik::cli
