#include "cli/OutputFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace nalvik::cli {

namespace fs = std::filesystem;

std::string OutputFileProblem(const std::string& path, bool overwrite) {
    std::error_code error;
    const fs::path file(path);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, error))
        return "the folder " + folder.string() + " does not exist; create it or give another file";
    if (fs::is_directory(file, error)) return path + " is a folder; give the name of a file";
    if (fs::exists(file, error) && !overwrite)
        return path + " exists; give --force to overwrite it, or another name";
    return {};
}

bool WriteWholeFile(const std::string& path, const std::string& text, std::string& whyNot) {
    const fs::path file(path);
    fs::path temporary = file;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            whyNot = "cannot write " + temporary.string() +
                     "; check the disk and the folder's permissions";
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    if (error) {
        fs::remove(temporary, error);
        whyNot = "cannot rename " + temporary.string() + " to " + path + ": " + error.message();
        return false;
    }
    return true;
}

}  // namespace nalvik::cli
