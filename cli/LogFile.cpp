#include "cli/LogFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "cli/SafeFiles.h"
#include "cli/Translation.h"

namespace nalvik::cli {

TLogFile::~TLogFile() {
    if (File) std::fclose(File);
}

bool TLogFile::Open(const std::string& path, const std::string& command, std::string& whyNot) {
    std::string reason;
    File = OpenForAppending(path, reason);
    if (!File) {
        whyNot =
            Tr("cannot open the log file {1}: {2}; give a file in a folder that exists and "
               "that you may write to",
               {path, reason});
        return false;
    }
    Path = path;
    Command = command;
    return true;
}

void TLogFile::Write(const std::string& text) {
    if (!File) return;
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    // Lines are written on the user-interface thread alone.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    errno = 0;
    const bool written =
        std::fprintf(File, "%s %s: %s\n", stamp, Command.c_str(), text.c_str()) >= 0 &&
        std::fflush(File) == 0;
    if (written || Failed) return;
    Failed = true;
    Failure =
        Tr("cannot write the log file {1}: {2}; the run goes on, but its lines are missing "
           "from that file",
           {Path, errno ? std::strerror(errno) : "write error"});
}

std::string TLogFile::TakeFailure() {
    return std::exchange(Failure, {});
}

}  // namespace nalvik::cli
