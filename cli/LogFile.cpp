#include "cli/LogFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace nalvik::cli {

TLogFile::~TLogFile() {
    if (File) std::fclose(File);
}

bool TLogFile::Open(const std::string& path, const std::string& command, std::string& whyNot) {
    File = std::fopen(path.c_str(), "a");
    if (!File) {
        whyNot = "cannot open the log file " + path + ": " + std::strerror(errno) +
                 "; give a file in a folder that exists and that you may write to";
        return false;
    }
    Command = command;
    return true;
}

void TLogFile::Write(const std::string& text) {
    if (!File) return;
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    // Lines are written on the user-interface thread alone.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    std::fprintf(File, "%s %s: %s\n", stamp, Command.c_str(), text.c_str());
    std::fflush(File);
}

}  // namespace nalvik::cli
